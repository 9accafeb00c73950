#pragma once
#include <cstdint>

// Running totals of one scan, shown on the terminal.
struct ScanCounts {
  std::int64_t files = 0;     // files examined
  std::int64_t folders = 0;   // folders listed
  std::int64_t findings = 0;  // findings written
  std::int64_t unreadable = 0;  // files and folders that could not be read
};
