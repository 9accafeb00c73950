#pragma once
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

#include "engine/ScanEngine.h"

// The scan engine, counting the folders it lists and the entries it cannot
// read, for the progress display and the exit status.
class CCountingEngine : public CScanEngine {
 public:
  ListResult ListFolder(const std::string& folder, CScanQueue& queue) override;
  void OnUnreadable(const std::string& path, int error) override;
  // Counted with the unreadable entries.
  void OnNoAnswer(const std::string& path, std::chrono::steady_clock::duration timeout) override;
  // A file named on the command line is read whatever the filter says, as
  // grep and rg search a file named to them.
  bool PassesExtensionFilter(const std::string& path) override;

  // Folders whose entries were appended to a queue.
  std::int64_t FoldersListed() const { return m_nFoldersListed; }
  // Files and folders that could not be read, or did not answer, while
  // reporting was on.
  std::int64_t Unreadable() const { return m_nUnreadable; }

  // Told of each unreadable entry once set (before that, as while the folder
  // given is checked, nothing is reported or counted).
  std::function<void(const std::string& path, int error)> m_report;
  // Told of each entry that did not answer, once m_report is set.
  std::function<void(const std::string& path, std::chrono::steady_clock::duration timeout)>
      m_reportNoAnswer;
  // The file named on the command line that is being scanned; empty while a
  // folder is.
  std::string m_strNamedFile;

 private:
  std::int64_t m_nFoldersListed = 0;
  std::int64_t m_nUnreadable = 0;
};
