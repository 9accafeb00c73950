#include "platform/FileHead.h"

#include <fcntl.h>
#include <limits.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string_view>

#include "platform/DirReader.h"
#include "platform/MountTable.h"

namespace {

constexpr unsigned long kProcMagic = 0x9fa0;

constexpr int kReadFlags = O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;

// Whether `fd` is the file `st` describes; closes it when not.
bool StillTheSame(int fd, const struct statx& st) {
  struct stat again {};
  if (fstat(fd, &again) == 0 && again.st_dev == makedev(st.stx_dev_major, st.stx_dev_minor) &&
      again.st_ino == st.stx_ino)
    return true;
  close(fd);
  return false;
}

// Out of descriptors: the reopen below needs a second one beside `pathFd`,
// and reads that hang on a mount whose server went away may hold theirs for
// good. So the object's path is taken from the kernel, `pathFd` is closed
// (and set to -1), and that path is opened with no link followed on the way:
// one descriptor at a time. A name swapped in between can only lead to an
// object at that very path, and it must be the same file. -1 with errno
// when it cannot be done (EMFILE as before when the path cannot be had).
int ReopenWithOneDescriptor(int& pathFd, const struct statx& st, const char* proc) {
  const int outOf = errno;
  char real[PATH_MAX];
  const ssize_t n = readlink(proc, real, sizeof real - 1);
  if (n <= 0 || static_cast<std::size_t>(n) >= sizeof real - 1 || real[0] != '/') {
    errno = outOf;
    return -1;
  }
  real[n] = '\0';
  close(pathFd);
  pathFd = -1;
  open_how how{};
  how.flags = kReadFlags;
  how.resolve = RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS;
  const int fd = static_cast<int>(syscall(SYS_openat2, AT_FDCWD, real, &how, sizeof how));
  if (fd < 0) {
    if (errno == ENOSYS) errno = outOf;
    return -1;
  }
  if (!StillTheSame(fd, st)) {
    errno = 0;  // replaced meanwhile: left alone, not unreadable
    return -1;
  }
  return fd;
}

// Opens for reading the very file that `pathFd` (opened with O_PATH) stands
// for, through /proc/self/fd: a link swapped since cannot send the open
// elsewhere. Without /proc (a bare chroot) the path is opened again and must
// still name the same file; only there can a swap reach another object.
// `pathFd` is set to -1 when it was closed here.
int ReopenForReading(int& pathFd, const std::string& path, const struct statx& st) {
  char proc[32];
  std::snprintf(proc, sizeof proc, "/proc/self/fd/%d", pathFd);
  int fd = open(proc, kReadFlags);
  if (fd < 0 && (errno == EMFILE || errno == ENFILE))
    return ReopenWithOneDescriptor(pathFd, st, proc);
  if (fd >= 0 || errno != ENOENT) return fd;
  fd = open(path.c_str(), kReadFlags);
  if (fd >= 0 && !StillTheSame(fd, st)) {
    errno = 0;  // replaced meanwhile: left alone, not unreadable
    return -1;
  }
  return fd;
}

// The kernel's message log as an object: proc numbers its own entries once
// for all its mounts, so kmsg has the same inode number in every proc mount
// (another mount of proc, a bind mount of the file), whatever name leads to it.
struct KernelLog {
  bool known = false;  // false: proc's kmsg cannot be told from its other files
  ino_t inode = 0;     // 0 with `known`: this kernel has no kmsg
};

KernelLog FindKernelLog() {
  struct statfs fs {};
  struct stat st {};
  if (statfs("/proc", &fs) != 0 || static_cast<unsigned long>(fs.f_type) != kProcMagic) return {};
  if (stat("/proc/kmsg", &st) == 0) {
    // Something mounted over it (a container's mask) is not proc's kmsg.
    struct statfs own {};
    if (S_ISREG(st.st_mode) && statfs("/proc/kmsg", &own) == 0 &&
        static_cast<unsigned long>(own.f_type) == kProcMagic)
      return {true, st.st_ino};
    return {};
  }
  if (errno == ENOENT) return {true, 0};  // a kernel built without it
  return {};
}

// Found once, on whichever thread asks first; read-only from then on.
const KernelLog& KernelLogIdentity() {
  static const KernelLog log = FindKernelLog();
  return log;
}

// The files of tracefs whose reading takes the trace away from others: the
// pipes of the top level, of each instance and of each processor, and the
// raw snapshot. tracefs fixes the names of its files, so the name the kernel
// gives the object is its identity.
bool IsTracePipeName(std::string_view name) {
  return name == "trace_pipe" || name == "trace_pipe_raw" || name == "snapshot_raw";
}

// Whether reading the regular file `pathFd` stands for (opened with O_PATH;
// `st` its statx, `type` its file system) would take data away from others:
// the kernel's message log in proc, the trace pipes in tracefs (also seen
// through debugfs). Decided on the object, never on the name that led to it.
// When the object cannot be told apart, it is taken to be one of them.
bool ConsumesOnRead(int pathFd, const struct statx& st, std::string_view type) {
  if (type == "proc") {
    const KernelLog& log = KernelLogIdentity();
    return !log.known || st.stx_ino == log.inode;
  }
  if (type != "tracefs" && type != "debugfs") return false;
  // A file mounted on its own (a bind mount) shows the name of where it is
  // mounted, not its own.
  if ((st.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT) && (st.stx_attributes & STATX_ATTR_MOUNT_ROOT))
    return true;
  char proc[32];
  std::snprintf(proc, sizeof proc, "/proc/self/fd/%d", pathFd);
  char real[PATH_MAX];
  const ssize_t n = readlink(proc, real, sizeof real);
  if (n <= 0 || static_cast<std::size_t>(n) >= sizeof real) return true;
  const std::string_view target(real, static_cast<std::size_t>(n));
  if (target.front() != '/' || target.ends_with(" (deleted)")) return true;
  return IsTracePipeName(target.substr(target.rfind('/') + 1));
}

}  // namespace

bool ReadingConsumesData(const std::string& path) {
  const int pathFd = open(path.c_str(), O_PATH | O_CLOEXEC);
  if (pathFd < 0) return false;
  struct statx st {};
  bool consumes = false;
  if (statx(pathFd, "", AT_EMPTY_PATH | AT_STATX_DONT_SYNC, STATX_TYPE | STATX_INO, &st) == 0 &&
      S_ISREG(st.stx_mode)) {
    const dev_t device = makedev(st.stx_dev_major, st.stx_dev_minor);
    consumes = ConsumesOnRead(pathFd, st, CMountTable::TypeOfObject(pathFd, device));
  }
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
  // (AT_STATX_DONT_SYNC asks the server nothing more), the file system's type
  // from the mount table, and the read asks for no more than the size, which
  // a file system may otherwise check first.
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
  if (!S_ISREG(st.stx_mode)) {
    close(pathFd);
    return -1;
  }
  // Left alone, by what the object is: a file of /proc, /sys and the like
  // reached from a folder elsewhere, and a file whose reading changes state.
  const dev_t device = makedev(st.stx_dev_major, st.stx_dev_minor);
  const std::string type = CMountTable::TypeOfObject(pathFd, device);
  if ((IsPseudoFileSystem(type) && ReachedFromAnotherFileSystem(path, device)) ||
      ConsumesOnRead(pathFd, st, type)) {
    close(pathFd);
    return -1;
  }
  int openPathFd = pathFd;
  const int fd = ReopenForReading(openPathFd, path, st);
  if (fd < 0) failure = errno;
  if (openPathFd >= 0) close(openPathFd);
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
      // Nothing to give without waiting: a file that behaves as a pipe, whose
      // bytes come and go. Whether it has some depends on the moment, so it
      // is left alone rather than named one time and read the next.
      if (errno == EAGAIN) {
        close(fd);
        if (got > 0) return static_cast<long>(got);
        return -1;
      }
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
