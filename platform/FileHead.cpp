#include "platform/FileHead.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

long ReadFileHead(const std::string& path, unsigned char* buffer, std::size_t size) {
  // Ask first, so that FIFOs, sockets and devices are never opened at all.
  struct stat st {};
  if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
  int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return -1;
  // The path may have been replaced since the check.
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    return -1;
  }
  // One read does it for local files. Read on only while the file is known to
  // be longer than what came (a network file system may hand out less).
  std::size_t got = 0;
  while (got < size) {
    ssize_t r = read(fd, buffer + got, size - got);
    if (r < 0) {
      if (errno == EINTR) continue;
      close(fd);
      return -1;
    }
    if (r == 0) break;
    got += static_cast<std::size_t>(r);
    if (static_cast<off_t>(got) >= st.st_size) break;
  }
  close(fd);
  return static_cast<long>(got);
}
