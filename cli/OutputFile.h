#pragma once
#include <cstdio>
#include <string>
#include <string_view>

// Writes to a stdio stream (stdout) and remembers the first failure, so that a
// full disk or a closed destination ends the scan with a message.
class COutputFile {
 public:
  // `closed`: the stream's descriptor was closed when the program started
  // (ReserveStandardDescriptors): the first write fails with EBADF, as
  // writing to the closed descriptor would have.
  explicit COutputFile(std::FILE* stream, bool closed = false)
      : m_pStream(stream), m_bClosed(closed) {}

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
  bool m_bClosed;
  bool m_bFailed = false;
  int m_nError = 0;
};

// Opens /dev/null on each of the descriptors 0, 1 and 2 that is closed, so
// that the files and folders the scan opens never take their numbers: the
// findings and the messages would be written into them. Returns whether
// descriptor 1, standard output, was closed. Call it before anything opens a
// file.
bool ReserveStandardDescriptors();
