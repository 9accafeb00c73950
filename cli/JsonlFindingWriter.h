#pragma once
#include "cli/FindingWriter.h"
#include "cli/OutputFile.h"

// The JSON Lines format, for programs: one object per finding per line, keys
// in this order:
//   file      the path as the text format prints it (the path given on the
//             command line, then the names below it) as UTF-8 text (bytes that
//             are not UTF-8 become U+FFFD)
//   offset    byte offset of the first occurrence
//   kind      the number of the finding's kind (engine/FindingKinds.h): 0
//             Shift_JIS, 10 UTF-16LE, 20 ISO-2022-JP, 30 EUC-JP
//   encoding  the name of its encoding as the table of kinds gives it:
//             "Shift_JIS", "UTF-16LE", "ISO-2022-JP" or "EUC-JP"
//   label     the finding's label decoded from code page 932 to UTF-8
// and, only when the path is not valid UTF-8, file_bytes: the path's raw bytes
// in standard base64, so that the file can still be found.
class CJsonlFindingWriter : public CFindingWriter {
 public:
  explicit CJsonlFindingWriter(COutputFile& output) : m_output(output) {}

  void Write(const CResultRecord& record) override;

 private:
  COutputFile& m_output;
};
