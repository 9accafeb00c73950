#pragma once
#include <deque>
#include <optional>
#include <set>
#include <string>
#include <utility>

#include "DirEntry.h"
#include "engine/ReadAhead.h"
#include "platform/DirReader.h"

// The entries of one scan still to be examined, taken from the head, plus what
// keeps the scan finite: the folders already listed (so a link loop or a bind
// mount is listed once) and the file system the scan started on.
class CScanQueue {
 public:
  bool empty() const { return m_entries.empty(); }
  std::size_t size() const { return m_entries.size(); }
  CDirEntry& front() { return m_entries.front(); }
  const CDirEntry& front() const { return m_entries.front(); }
  CDirEntry& at(std::size_t i) { return m_entries[i]; }
  void push_back(CDirEntry entry) { m_entries.push_back(std::move(entry)); }
  void pop_front() { m_entries.pop_front(); }
  auto begin() const { return m_entries.begin(); }
  auto end() const { return m_entries.end(); }

  // Removes every entry and forgets the folders listed and the read-ahead's
  // lane: a new scan begins, and reads still outstanding are discarded.
  void clear();

  // The read-ahead's lane for this scan; null until the pump asks for one.
  std::shared_ptr<CReadAhead::Lane>& ReadLane() { return m_readLane; }

  // Called before a folder is listed into this queue. False when the folder was
  // listed already in this scan, or lies on a pseudo file system (see
  // IsPseudoFileSystem) other than the one the scan's first folder lies on.
  bool AdmitFolder(const FolderIdentity& id, const std::string& fileSystemType);

 private:
  std::deque<CDirEntry> m_entries;
  std::set<std::pair<dev_t, ino_t>> m_listed;
  std::optional<std::string> m_startFileSystem;
  std::shared_ptr<CReadAhead::Lane> m_readLane;
};
