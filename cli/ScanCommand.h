#pragma once
#include <string>
#include <utility>

#include "cli/ScanOptions.h"

// One run of sokuro-scan: scans each path given in turn with one scan
// document, streams the findings to stdout and returns the exit status.
class CScanCommand {
 public:
  // `stdoutClosed`: standard output was closed when the program started
  // (ReserveStandardDescriptors).
  explicit CScanCommand(ScanOptions options, bool stdoutClosed = false)
      : m_options(std::move(options)), m_bStdoutClosed(stdoutClosed) {}

  int Run();

  // What a path given on the command line is to the scan.
  struct PathCheck {
    enum class Kind { kFolder, kFile, kUnusable } kind = Kind::kUnusable;
    std::string reason;  // why an unusable path cannot be scanned
  };
  // A folder that can be listed, a regular file that can be opened (a link to
  // either counts as it), or neither, and why. Opens the folder or the file,
  // and waits for it however long that takes.
  static PathCheck CheckPath(const std::string& path);

 private:
  ScanOptions m_options;
  bool m_bStdoutClosed;
};
