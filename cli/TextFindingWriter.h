#pragma once
#include <string>

#include "cli/FindingWriter.h"
#include "cli/OutputFile.h"

// The text format, for people: the path of a file on a line of its own, then
// each of its findings indented by two spaces. Everything is UTF-8 with control
// characters shown as visible pictures, so one line stays one line.
class CTextFindingWriter : public CFindingWriter {
 public:
  explicit CTextFindingWriter(COutputFile& output) : m_output(output) {}

  void Write(const CResultRecord& record) override;

 private:
  COutputFile& m_output;
  std::string m_strLastFile;  // the file whose path was written last
  bool m_bAnyFile = false;
};
