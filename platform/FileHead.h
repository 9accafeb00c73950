#pragma once
// Reading the first bytes of a file without ever blocking on it.

#include <cstddef>
#include <string>

// Reads up to `size` bytes from the start of the regular file at `path` (a link
// to one is followed). FIFOs, sockets and devices are never opened for reading.
// The file is opened with O_NONBLOCK | O_NOCTTY and without locks. Returns the
// number of bytes read, or -1 when the file is not read.
//
// Left alone, whatever the name that leads to them, are also: files whose
// reading changes state (the kernel's message log /proc/kmsg, the trace pipes
// of tracefs), told by the object opened; files of the kernel's pseudo file
// systems (see IsPseudoFileSystem) reached from a folder of another file
// system; and files that have nothing to give without waiting (a read says
// EAGAIN). When `error` is given it receives errno of a failure to open or
// read, and 0 when the file was left alone on purpose: callers on every
// thread name a file as unreadable exactly when `error` is not 0.
long ReadFileHead(const std::string& path, unsigned char* buffer, std::size_t size,
                  int* error = nullptr);

// Whether reading the regular file at `path` would take data away from others
// (/proc/kmsg, tracefs's trace pipes, through whatever link or mount): such
// files are never read.
bool ReadingConsumesData(const std::string& path);
