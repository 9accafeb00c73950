/*
 * Runs python3 through the shell and collects its standard output until end of file.
 */
#include "tests/support/Python.h"

#include <cstdio>

std::optional<std::string> RunPython(const std::string& program, const std::vector<std::string>& args) {
  // The program is single-quoted too, so it may hold no single quote.
  std::string command = "python3 -c '" + program + "'";
  for (const std::string& a : args) command += " '" + a + "'";
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return std::nullopt;
  std::string out;
  char buffer[4096];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
  if (::pclose(pipe) != 0) return std::nullopt;
  return out;
}
