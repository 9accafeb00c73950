#pragma once
#include <optional>

#include "cli/ScanOptions.h"

// The command line of sokuro-scan, read with CLI11:
//   sokuro-scan [-r|--subfolders] [--format text|jsonl] [-l|--files-with-matches]
//               [-0|--null] [-q|--quiet] [-j|--jobs N] [--read-timeout SECONDS]
//               [--defaults] [--binary] PATH...
class CCommandLine {
 public:
  // Reads the arguments into Options(). Returns the exit status when the
  // program should stop here: 0 after --help or --version (printed on stdout),
  // kExitUsage after a bad argument (on stderr: what is wrong, then a line
  // pointing to --help). Returns nothing when the scan should go ahead.
  std::optional<int> Parse(int argc, char** argv);

  const ScanOptions& Options() const { return m_options; }

 private:
  ScanOptions m_options;
};
