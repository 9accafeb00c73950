#pragma once
// Runs the built sokuro-scan as a child process, stdin from /dev/null. HOME and
// XDG_CONFIG_HOME point into a temporary folder, so that the developer's own
// settings never reach the program under test.

#include <string>
#include <vector>

struct ScanRun {
  int exitCode = -1;  // 128 + signal number when a signal ended the program
  std::string out;    // everything written to stdout
  std::string err;    // everything written to stderr
};

struct ScanRunOptions {
  std::string workingFolder;  // empty: the test's own
  std::string stdoutPath;     // empty: captured; else stdout is opened on it (e.g. /dev/full)
  bool closeStdout = false;   // stdout closed, as `>&-` leaves it
  std::string home;           // HOME, ending with '/'; empty: a fresh folder for this run
  int descriptors = 0;        // > 0: the program may hold only this many open descriptors
};

// The settings file sokuro-scan reads when its HOME is `home` (ending with '/').
std::string SettingsFileIn(const std::string& home);

ScanRun RunScan(const std::vector<std::string>& args, const ScanRunOptions& options = {});

struct PtyRun {
  int exitCode = -1;
  std::string output;  // stdout and stderr as the terminal received them
};

// Runs with stdin, stdout and stderr on one pseudo-terminal `columns` wide, with
// a fresh HOME.
PtyRun RunScanOnPty(const std::vector<std::string>& args, unsigned short columns);

// What a terminal shows after receiving `output`: "\r" returns to the line's
// start, ESC [ K erases to its end, "\n" starts a new line, every other byte
// takes one cell. Lines are joined with "\n".
std::string ScreenText(const std::string& output);
