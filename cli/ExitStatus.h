#pragma once

// Exit statuses of sokuro-scan.
enum ExitStatus : int {
  kExitOk = 0,          // the scan completed, with or without findings
  kExitWriteError = 1,  // the results could not be written to stdout
  kExitUsage = 2,       // bad arguments, or a folder that cannot be scanned
  kExitUnreadable = 3,  // the scan completed, but some files or folders could not be read
};
