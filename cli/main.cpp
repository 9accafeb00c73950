#include <csignal>
#include <clocale>

#include "cli/CommandLine.h"
#include "cli/ScanCommand.h"

int main(int argc, char** argv) {
  // The user's character type, so that extensions beyond ASCII upper-case as
  // the desktop program upper-cases them.
  std::setlocale(LC_CTYPE, "");
  // A reader that stops early (`| head`) makes the next write fail with EPIPE
  // instead of killing the program, so that it ends with its own status 1.
  std::signal(SIGPIPE, SIG_IGN);
  CCommandLine commandLine;
  if (auto status = commandLine.Parse(argc, argv)) return *status;
  return CScanCommand(commandLine.Options()).Run();
}
