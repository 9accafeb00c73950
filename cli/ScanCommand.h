#pragma once
#include <string>
#include <utility>

#include "cli/ScanOptions.h"

// One run of sokuro-scan: checks the folder, scans it with one scan document,
// streams the findings to stdout and returns the exit status.
class CScanCommand {
 public:
  explicit CScanCommand(ScanOptions options) : m_options(std::move(options)) {}

  int Run();

  // The folder argument as an absolute path ending with '/', without "." or
  // ".." parts: a ".." goes where the kernel takes it (through links), the
  // rest is kept as written. Empty when it has none (an empty argument, no
  // working folder).
  static std::string AbsoluteFolder(const std::string& argument);

 private:
  ScanOptions m_options;
};
