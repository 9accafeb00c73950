#include "cli/OutputFile.h"

#include <cerrno>
#include <cstring>

void COutputFile::Write(std::string_view bytes) {
  if (m_bFailed || bytes.empty()) return;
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
