#pragma once
// The settings store's steps on disk, each one checked: replacing a file only
// by a complete one, and moving a file aside without taking another's name.
//
// A file is replaced by writing a temporary file next to it ("<name>.new-..."
// in the same folder, created with O_EXCL), writing every byte, fsync()ing and
// closing it, and only then renaming it over the file. A write error (a full
// disk, a quota) can surface at any of these steps, even at close(); on the
// first error the temporary file is removed and the old file stays as it was,
// byte for byte. A buffered writer such as QSaveFile may learn of the error
// only after it has decided to rename, which is why it is not used here.

#include <sys/types.h>

#include <cstddef>
#include <string>
#include <string_view>

namespace atomic_file {

// The system calls the steps use. Tests replace entries of Calls() to make
// one step fail; RealCalls() are the system's, and the table in use by default.
struct SystemCalls {
  int (*open)(const char* path, int flags, mode_t mode);
  ssize_t (*write)(int fd, const void* data, std::size_t size);
  int (*fsync)(int fd);
  int (*close)(int fd);
  // renameat2() relative to the working folder; flags 0 or RENAME_NOREPLACE.
  int (*rename)(const char* from, const char* to, unsigned flags);
};
const SystemCalls& RealCalls();
SystemCalls& Calls();

// Replaces the file at `path` (or the file a symbolic link there points to,
// which then stays a link) with `bytes`, keeping the old file's permissions
// (0666 less the umask for a new file). False, with the old file untouched
// and nothing left behind, when any step fails or when the file exists and
// may not be written.
bool ReplaceFile(const std::string& path, std::string_view bytes);

// Renames `from` to `to` unless something is called `to` already; false with
// errno EEXIST then, and false on any other failure. Either way nothing is
// lost: a failed rename leaves both names as they were.
bool RenameNoReplace(const std::string& from, const std::string& to);

}  // namespace atomic_file
