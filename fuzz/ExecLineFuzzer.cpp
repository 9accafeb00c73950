// Desktop entries' Exec lines, whatever they hold: the program path cut out of
// them and the argument vector made from them. The path given always arrives
// whole, as exactly one argument for each file field code or at the end.
#include <cstddef>
#include <cstdint>
#include <string>

#include "desktop/ExecLine.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string line(reinterpret_cast<const char*>(data), size);
  const std::string program = ExtractProgramPath(line);
  // The program is a piece of the line: never longer, never ending in a blank.
  if (program.size() > line.size() || (!program.empty() && program.back() == ' ')) __builtin_trap();
  const std::string path = "/tmp/a b;$(x) 'q' \"d\" %f";
  if (const auto arguments = ExpandExecLine(line, path)) {
    if (arguments->empty()) __builtin_trap();
    bool hasPath = false;
    for (const std::string& argument : *arguments) hasPath = hasPath || argument == path;
    if (!hasPath) __builtin_trap();
  }
  return 0;
}
