/*
 * Reads a folder through one directory stream and tells which file system things lie on. Open
 * records the folder's device and inode; Next then compares link targets with that device, and
 * FileSystemType looks it up in the mount table. Until Open succeeds, Next returns false. The two
 * free functions at the end keep no state.
 */
#include "platform/DirReader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <string>

#include "platform/MountTable.h"

CDirReader::~CDirReader() {
  if (m_pDir) closedir(m_pDir);
}

bool CDirReader::Open(const std::string& path) {
  // A reader can be reused: the earlier stream goes first, so after a failed Open there is nothing
  // left to read.
  if (m_pDir) {
    closedir(m_pDir);
    m_pDir = nullptr;
  }
  // O_NONBLOCK | O_NOCTTY: the path may name anything; opening it must not hang.
  int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) {
    m_nError = errno;
    return false;
  }
  struct stat st {};
  // Taken from the descriptor, not the path, so the identity belongs to the very folder being
  // read.
  if (fstat(fd, &st) != 0) {
    m_nError = errno;
    close(fd);
    return false;
  }
  // On success the stream owns fd and closedir closes it; only on failure is it closed here.
  m_pDir = fdopendir(fd);
  if (!m_pDir) {
    m_nError = errno;
    close(fd);
    return false;
  }
  m_identity = {st.st_dev, st.st_ino};
  m_nError = 0;
  return true;
}

bool CDirReader::Next(Entry& entry) {
  if (!m_pDir) return false;
  // readdir returns null both at the end and on an error; only errno, cleared beforehand, tells
  // them apart.
  errno = 0;
  const dirent* d = readdir(m_pDir);
  if (!d) {
    m_nError = errno;
    return false;
  }
  entry.name = d->d_name;
  entry.linksElsewhere = false;
  switch (d->d_type) {
    case DT_DIR:
      entry.isFolder = true;
      break;
    case DT_LNK:
    case DT_UNKNOWN: {
      // A link counts as what it points to; a dangling link is a file. The
      // kind and device come from what the name's lookup brought
      // (AT_STATX_DONT_SYNC): on a network share that saves a round trip per
      // entry, and neither changes for a file that stays.
      struct statx st {};
      const bool target =
          statx(dirfd(m_pDir), d->d_name, AT_STATX_DONT_SYNC, STATX_TYPE, &st) == 0;
      entry.isFolder = target && S_ISDIR(st.stx_mode);
      struct statx self {};
      // With DT_UNKNOWN a differing device may also mean a mount point, so a second statx that
      // follows no link must confirm a link.
      entry.linksElsewhere =
          target && makedev(st.stx_dev_major, st.stx_dev_minor) != m_identity.device &&
          (d->d_type == DT_LNK ||
           (statx(dirfd(m_pDir), d->d_name, AT_SYMLINK_NOFOLLOW | AT_STATX_DONT_SYNC, STATX_TYPE,
                  &self) == 0 &&
            S_ISLNK(self.stx_mode)));
      break;
    }
    default:
      entry.isFolder = false;
  }
  return true;
}

std::string CDirReader::FileSystemType() const {
  if (!m_pDir) return {};
  return CMountTable::TypeOfObject(dirfd(m_pDir), m_identity.device);
}

bool IsPseudoFileSystem(std::string_view type) {
  static constexpr std::array<std::string_view, 9> kPseudo{
      "proc",   "sysfs",   "devtmpfs", "devpts",    "cgroup",
      "cgroup2", "debugfs", "tracefs",  "securityfs"};
  for (auto p : kPseudo)
    if (type == p) return true;
  return false;
}

bool ReachedFromAnotherFileSystem(const std::string& path, dev_t device) {
  std::string_view rest(path);
  while (rest.size() > 1 && rest.back() == '/') rest.remove_suffix(1);
  // "/a/b/" gives "/a", "/b" gives "/", and "b" gives ".".
  const std::size_t slash = rest.rfind('/');
  const std::string folder = slash == std::string_view::npos ? std::string(".")
                             : slash == 0                   ? std::string("/")
                                                            : std::string(rest.substr(0, slash));
  struct statx st {};
  if (statx(AT_FDCWD, folder.c_str(), AT_STATX_DONT_SYNC, STATX_TYPE, &st) != 0) return true;
  return makedev(st.stx_dev_major, st.stx_dev_minor) != device;
}
