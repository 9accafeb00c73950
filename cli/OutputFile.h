#pragma once
#include <cstdio>
#include <string>
#include <string_view>

// Writes to a stdio stream (stdout) and remembers the first failure, so that a
// full disk or a closed destination ends the scan with a message.
class COutputFile {
 public:
  explicit COutputFile(std::FILE* stream) : m_pStream(stream) {}

  void Write(std::string_view bytes);
  // Hands the buffered bytes to the system.
  void Flush();

  bool Failed() const { return m_bFailed; }
  // Why writing failed, from errno at the first failure.
  std::string ErrorText() const;
  // errno at the first failure; 0 when unknown or none.
  int Error() const { return m_nError; }

 private:
  void NoteFailure();

  std::FILE* m_pStream;
  bool m_bFailed = false;
  int m_nError = 0;
};
