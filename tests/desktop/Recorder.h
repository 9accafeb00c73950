#pragma once
// A fake outside program for tests: it writes each argument it gets on a line
// of its own into a log file, which appears only once it is complete.

#include <sys/stat.h>

#include <fstream>
#include <sstream>
#include <string>

#include "tests/support/TempTree.h"

// Writes the fake program to `rel` in `tree` and returns its full path.
inline std::string MakeRecorder(TempTree& tree, const std::string& log,
                                const std::string& rel = "bin/recorder") {
  const std::string path = tree.WriteFile(
      rel, "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" + log + ".part' && mv '" +
               log + ".part' '" + log + "'\n");
  chmod(path.c_str(), 0755);
  return path;
}

inline std::string ReadLog(const std::string& log) {
  std::ifstream in(log);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}
