/*
 * Wraps stdio output so that the first failure sticks: later writes and flushes do nothing, and
 * the errno saved then explains it.
 */
#include "cli/OutputFile.h"

#include <fcntl.h>

#include <cerrno>
#include <cstring>

void COutputFile::Write(std::string_view bytes) {
  if (m_bFailed || bytes.empty()) return;
  // The descriptor may lead to /dev/null by now, where fwrite would succeed and lose the findings
  // unnoticed.
  if (m_bClosed) {
    m_bFailed = true;
    m_nError = EBADF;
    return;
  }
  // Cleared so that a stale errno is not blamed; 0 reads as "write error".
  errno = 0;
  if (std::fwrite(bytes.data(), 1, bytes.size(), m_pStream) != bytes.size()) NoteFailure();
}

void COutputFile::Flush() {
  if (m_bFailed) return;
  errno = 0;
  if (std::fflush(m_pStream) != 0 || std::ferror(m_pStream)) NoteFailure();
}

void COutputFile::NoteFailure() {
  m_bFailed = true;
  m_nError = errno;
}

std::string COutputFile::ErrorText() const {
  return m_nError != 0 ? std::strerror(m_nError) : "write error";
}

bool ReserveStandardDescriptors() {
  bool stdoutClosed = false;
  // In order: open() takes the lowest free number, which is then `fd` itself.
  for (int fd = 0; fd <= 2; ++fd) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    if (fd == 1) stdoutClosed = true;
    // With only 1 closed, open() returns 1; another result ends the loop.
    if (open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY) != fd) break;
  }
  return stdoutClosed;
}
