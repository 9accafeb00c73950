#include "platform/FileHead.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string_view>

namespace {

// Opens for reading the very file that `pathFd` (opened with O_PATH) stands
// for, through /proc/self/fd: a link swapped since cannot send the open
// elsewhere. Without /proc (a bare chroot) the path is opened again and must
// still name the same file; only there can a swap reach another object.
int ReopenForReading(int pathFd, const std::string& path, const struct statx& st) {
  constexpr int kFlags = O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
  char proc[32];
  std::snprintf(proc, sizeof proc, "/proc/self/fd/%d", pathFd);
  int fd = open(proc, kFlags);
  if (fd >= 0 || errno != ENOENT) return fd;
  fd = open(path.c_str(), kFlags);
  struct stat again {};
  if (fd >= 0 && (fstat(fd, &again) != 0 ||
                  again.st_dev != makedev(st.stx_dev_major, st.stx_dev_minor) ||
                  again.st_ino != st.stx_ino)) {
    close(fd);
    errno = 0;  // replaced meanwhile: left alone, not unreadable
    return -1;
  }
  return fd;
}

// Files whose reading takes something away: the kernel's message log in
// proc, the trace pipes in tracefs (also seen through debugfs).
bool ReadingConsumes(int pathFd, const std::string& path) {
  const std::size_t slash = path.rfind('/');
  const std::string_view name = std::string_view(path).substr(slash == std::string::npos ? 0 : slash + 1);
  constexpr unsigned long kProc = 0x9fa0, kTracefs = 0x74726163, kDebugfs = 0x64626720;
  const bool kmsg = name == "kmsg";
  if (!kmsg && name != "trace_pipe" && name != "trace_pipe_raw") return false;
  struct statfs fs {};
  if (fstatfs(pathFd, &fs) != 0) return true;  // cannot tell: better not
  const auto type = static_cast<unsigned long>(fs.f_type);
  return kmsg ? type == kProc : type == kTracefs || type == kDebugfs;
}

}  // namespace

bool ReadingConsumesData(const std::string& path) {
  const int pathFd = open(path.c_str(), O_PATH | O_CLOEXEC);
  if (pathFd < 0) return false;
  const bool consumes = ReadingConsumes(pathFd, path);
  close(pathFd);
  return consumes;
}

long ReadFileHead(const std::string& path, unsigned char* buffer, std::size_t size, int* error) {
  int ignored = 0;
  int& failure = error ? *error : ignored;
  failure = 0;
  // The kind of file is taken from the object the path names now, opened
  // without any access (O_PATH opens no device, FIFO or socket, and so has
  // none of their side effects); only a regular file is then opened for reading.
  //
  // On a network file system each step below may cost a round trip to the
  // server; there are three: the lookup of the name (the O_PATH open), the
  // open, the read. The kind and size come from what the lookup brought
  // (AT_STATX_DONT_SYNC asks the server nothing more), and the read asks for
  // no more than the size, which a file system may otherwise check first.
  const int pathFd = open(path.c_str(), O_PATH | O_CLOEXEC);
  if (pathFd < 0) {
    failure = errno;
    return -1;
  }
  struct statx st {};
  if (statx(pathFd, "", AT_EMPTY_PATH | AT_STATX_DONT_SYNC, STATX_TYPE | STATX_SIZE | STATX_INO,
            &st) != 0) {
    failure = errno;
    close(pathFd);
    return -1;
  }
  if (!S_ISREG(st.stx_mode) || ReadingConsumes(pathFd, path)) {
    close(pathFd);
    return -1;
  }
  const int fd = ReopenForReading(pathFd, path, st);
  if (fd < 0) failure = errno;
  close(pathFd);
  if (fd < 0) return -1;
  // One read does it for local files. Read on only while the file is known to
  // be longer than what came (a network file system may hand out less). A
  // size of 0 may be a file of the kernel's that has text all the same.
  const std::size_t want =
      st.stx_size > 0 && st.stx_size < size ? static_cast<std::size_t>(st.stx_size) : size;
  std::size_t got = 0;
  while (got < want) {
    ssize_t r = read(fd, buffer + got, want - got);
    if (r < 0) {
      if (errno == EINTR) continue;
      failure = errno;
      close(fd);
      return -1;
    }
    if (r == 0) break;
    got += static_cast<std::size_t>(r);
    if (st.stx_size == 0) break;
  }
  close(fd);
  return static_cast<long>(got);
}
