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

  // The folder argument as an absolute, normalised path ending with '/';
  // empty when it has none (an empty argument, no working folder).
  static std::string AbsoluteFolder(const std::string& argument);

 private:
  ScanOptions m_options;
};
