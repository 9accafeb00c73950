#include <csignal>
#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <iostream>

#include "cli/CommandLine.h"
#include "cli/ExitStatus.h"
#include "cli/OutputFile.h"
#include "cli/ScanCommand.h"

int main(int argc, char** argv) {
  const bool stdoutClosed = ReserveStandardDescriptors();
  // The user's character type, so that extensions beyond ASCII upper-case as
  // the desktop program upper-cases them.
  std::setlocale(LC_CTYPE, "");
  // A reader that stops early (`| head`) makes the next write fail with EPIPE
  // instead of killing the program, so that it ends with its own status 1.
  std::signal(SIGPIPE, SIG_IGN);
  CCommandLine commandLine;
  if (auto status = commandLine.Parse(argc, argv)) {
    // --help and --version write to standard output.
    if (*status == kExitOk && (stdoutClosed || !std::cout.flush())) {
      std::fprintf(stderr, "sokuro-scan: cannot write to standard output: %s\n",
                   stdoutClosed ? std::strerror(EBADF) : "write error");
      return stdoutClosed ? kExitUsage : kExitWriteError;
    }
    return *status;
  }
  return CScanCommand(commandLine.Options(), stdoutClosed).Run();
}
