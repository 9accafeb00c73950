#pragma once
#include <string>
#include <vector>

#include "engine/ScanEngine.h"

// What the command line asks sokuro-scan to do.
struct ScanOptions {
  enum class Format { kText, kJsonl };

  // The files and folders to scan, in order, each as given on the command line.
  std::vector<std::string> paths;
  bool subfolders = false;   // -r: descend into subfolders
  bool useDefaults = false;  // --defaults: built-in extension lists only
  bool readBinary = false;   // --binary: read files of binary formats too
  Format format = Format::kText;
  bool filesWithMatches = false;  // -l: only the name of each file with findings
  bool nullAfterName = false;     // -0: a NUL byte ends each name instead of a newline
  bool quiet = false;             // -q: no output; the status tells whether anything was found
  // --jobs: files read at once; 1 reads one file after another.
  int jobs = kDefaultJobs;
  // --read-timeout: seconds a file or folder may take to answer before it is
  // given up; 0 waits as long as a read takes.
  double readTimeout = kDefaultReadTimeout;

  static constexpr int kDefaultJobs = CScanEngine::kReadAheadThreads;
  static constexpr int kMaxJobs = 64;
  static constexpr double kDefaultReadTimeout =
      static_cast<double>(CScanEngine::kDefaultReadTimeout.count());
  // A day: anything longer is as good as never.
  static constexpr double kMaxReadTimeout = 86400;
};
