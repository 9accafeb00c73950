#include "settings/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>

namespace atomic_file {

namespace {

int RealOpen(const char* path, int flags, mode_t mode) { return ::open(path, flags, mode); }
ssize_t RealWrite(int fd, const void* data, std::size_t size) { return ::write(fd, data, size); }
int RealFsync(int fd) { return ::fsync(fd); }
int RealClose(int fd) { return ::close(fd); }
int RealRename(const char* from, const char* to, unsigned flags) {
  return ::renameat2(AT_FDCWD, from, AT_FDCWD, to, flags);
}

constexpr SystemCalls kRealCalls{RealOpen, RealWrite, RealFsync, RealClose, RealRename};
SystemCalls g_calls = kRealCalls;

// Links are followed, at most this many in a row; more is a loop.
constexpr int kMaxLinks = 40;

// The file that writing to `path` writes: `path` itself or, when it is a
// symbolic link, what the link points to (followed even when the target does
// not exist yet). Empty for a loop of links or a link that cannot be read.
std::string FinalPath(std::string path) {
  for (int links = 0; links <= kMaxLinks; ++links) {
    struct stat st;
    if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
    std::string target(PATH_MAX, '\0');
    const ssize_t n = readlink(path.c_str(), target.data(), target.size());
    if (n <= 0 || static_cast<std::size_t>(n) >= target.size()) return {};
    target.resize(static_cast<std::size_t>(n));
    if (target[0] != '/') {
      const std::size_t slash = path.rfind('/');
      if (slash != std::string::npos) target.insert(0, path, 0, slash + 1);
    }
    path = std::move(target);
  }
  errno = ELOOP;
  return {};
}

std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// A name for the temporary file no other writer in this process or another
// uses at the same time; a name left by a process that ended is skipped
// because the file is created with O_EXCL.
std::string TemporaryName(const std::string& path) {
  static std::atomic<unsigned> counter{0};
  return path + ".new-" + std::to_string(getpid()) + "-" + std::to_string(counter++);
}

// Writes all of `bytes`, resuming after partial writes and interruptions.
bool WriteAll(const SystemCalls& calls, int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = calls.write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) {  // no progress and no error: stop rather than try for ever
      errno = ENOSPC;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// Makes the rename itself last through a crash. Best effort: the new file is
// complete either way.
void SyncFolder(const std::string& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

}  // namespace

const SystemCalls& RealCalls() { return kRealCalls; }

SystemCalls& Calls() { return g_calls; }

bool ReplaceFile(const std::string& path, std::string_view bytes) {
  const std::string target = FinalPath(path);
  if (target.empty()) return false;
  struct stat old;
  const bool exists = stat(target.c_str(), &old) == 0;
  if (!exists && errno != ENOENT) return false;
  // A file the user made read-only is theirs to keep, though the folder
  // would let a new file take its place.
  if (exists && access(target.c_str(), W_OK) != 0) return false;

  const SystemCalls& calls = g_calls;
  const mode_t mode = exists ? (old.st_mode & 0777) : 0666;
  std::string temp;
  int fd = -1;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    temp = TemporaryName(target);
    fd = calls.open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY,
                    mode);
    if (fd < 0 && errno != EEXIST) return false;
  }
  if (fd < 0) return false;

  // The umask may have taken bits the old file has.
  bool ok = (!exists || fchmod(fd, mode) == 0) && WriteAll(calls, fd, bytes) && calls.fsync(fd) == 0;
  // close() gives the descriptor up even when it reports an error, and the
  // error may be the first sign that the data did not reach the disk.
  ok = calls.close(fd) == 0 && ok;
  ok = ok && calls.rename(temp.c_str(), target.c_str(), 0) == 0;
  if (!ok) {
    const int error = errno;
    ::unlink(temp.c_str());
    errno = error;
    return false;
  }
  SyncFolder(FolderOf(target));
  return true;
}

bool RenameNoReplace(const std::string& from, const std::string& to) {
  const SystemCalls& calls = g_calls;
  if (calls.rename(from.c_str(), to.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS) return false;
  // A file system that cannot rename without replacing: look first.
  struct stat st;
  if (lstat(to.c_str(), &st) == 0) {
    errno = EEXIST;
    return false;
  }
  return calls.rename(from.c_str(), to.c_str(), 0) == 0;
}

}  // namespace atomic_file
