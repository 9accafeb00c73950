#pragma once

// Exit statuses of sokuro-scan.
enum ExitStatus : int {
  kExitOk = 0,          // the scan completed, with or without findings (-q: something was found)
  kExitWriteError = 1,  // the results could not be written to stdout
  kExitNotFound = 1,    // -q: nothing was found, and nothing went wrong
  // Bad arguments; no path given could be scanned; or standard output was
  // closed when the program started and findings were to be written there.
  kExitUsage = 2,
  // The scan completed, but some files or folders could not be read, or some
  // of the paths given could not be scanned.
  kExitUnreadable = 3,
};
