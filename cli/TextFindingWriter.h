#pragma once
#include <string>

#include "cli/FindingWriter.h"
#include "cli/OutputFile.h"

// The text format, for people: the path of a file on a line of its own, then
// each of its findings indented by two spaces. Everything is UTF-8 with control
// characters shown as visible pictures, so one line stays one line.
// With kNamesOnly (-l), for programs: only the path of each file with findings,
// once, as its bytes are, so that another program can open the file.
// `nullAfterName` (-0): a NUL byte ends each path instead of a newline.
class CTextFindingWriter : public CFindingWriter {
 public:
  enum class Content { kFindings, kNamesOnly };

  explicit CTextFindingWriter(COutputFile& output, Content content = Content::kFindings,
                              bool nullAfterName = false)
      : m_output(output), m_content(content), m_bNullAfterName(nullAfterName) {}

  void Write(const CResultRecord& record) override;

 private:
  COutputFile& m_output;
  Content m_content;
  bool m_bNullAfterName;
  std::string m_strLastFile;  // the file whose path was written last
  bool m_bAnyFile = false;
};
