#pragma once
// Reading the first bytes of a file without ever blocking on it.

#include <cstddef>
#include <string>

// Reads up to `size` bytes from the start of the regular file at `path` (a link
// to one is followed). FIFOs, sockets and devices are never opened for reading.
// The file is opened with O_NONBLOCK | O_NOCTTY and without locks. Returns the
// number of bytes read, or -1 when the file is not a regular file or cannot be
// opened or read.
// A file whose reading changes state (the kernel's message log /proc/kmsg, the
// trace pipes of tracefs) is never read either. When `error` is given it
// receives errno of a failure to open or read, and 0 when the file was left
// alone on purpose (not a regular file, or one of those).
long ReadFileHead(const std::string& path, unsigned char* buffer, std::size_t size,
                  int* error = nullptr);

// Whether reading the file at `path` would take data away from others
// (/proc/kmsg, tracefs's trace_pipe): such files are never read.
bool ReadingConsumesData(const std::string& path);
