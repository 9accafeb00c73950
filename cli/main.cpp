#include <clocale>

#include "cli/CommandLine.h"
#include "cli/ScanCommand.h"

int main(int argc, char** argv) {
  // The user's character type, so that extensions beyond ASCII upper-case as
  // the desktop program upper-cases them.
  std::setlocale(LC_CTYPE, "");
  CCommandLine commandLine;
  if (auto status = commandLine.Parse(argc, argv)) return *status;
  return CScanCommand(commandLine.Options()).Run();
}
