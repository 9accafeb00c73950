#pragma once
// What the read-ahead brings for one queue entry: the first bytes of a file or
// the entries of a folder. Made on the pump's thread, filled on a reader
// thread, then read on the pump's thread once Done() says so.

#include <atomic>
#include <string>
#include <vector>

#include "platform/FolderListing.h"

class CAheadItem {
 public:
  enum class Kind { kHead, kListing };

  // `headBytes`: how many bytes of a file's head to read (kHead only).
  CAheadItem(Kind kind, std::string path, std::size_t headBytes = 0)
      : m_kind(kind), m_strPath(std::move(path)), m_nHeadBytes(headBytes) {}
  CAheadItem(const CAheadItem&) = delete;
  CAheadItem& operator=(const CAheadItem&) = delete;

  Kind GetKind() const { return m_kind; }
  const std::string& Path() const { return m_strPath; }

  // The reading itself, on a reader thread: it may take any time, or never end.
  void Fill();
  bool Done() const { return m_done.load(); }
  void MarkDone() { m_done.store(true); }

  // kHead, once done: the bytes read (ReadFileHead's result, -1 when the file
  // was not read) and the errno of a failure (0 when left alone on purpose).
  long m_nRead = -1;
  int m_nError = 0;
  std::vector<unsigned char> m_head;
  // kListing, once done.
  FolderListing m_listing;

 private:
  const Kind m_kind;
  const std::string m_strPath;
  const std::size_t m_nHeadBytes;
  std::atomic<bool> m_done{false};
};
