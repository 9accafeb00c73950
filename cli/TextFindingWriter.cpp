/*
 * Writes the path of a record's file whenever it differs from the one before, then the label
 * beneath it unless only names are wanted; interleaved records of two files would repeat their
 * paths.
 */
#include "cli/TextFindingWriter.h"

#include "platform/Cp932.h"
#include "platform/ShownPath.h"
#include "platform/Utf8.h"

void CTextFindingWriter::Write(const CResultRecord& record) {
  // Findings of one file arrive together; the path heads each such group.
  if (!m_bAnyFile || record.m_strFile != m_strLastFile) {
    std::string name =
        m_content == Content::kNamesOnly ? record.m_strFile : ShownPath(record.m_strFile);
    name.push_back(m_bNullAfterName ? '\0' : '\n');
    m_output.Write(name);
    m_strLastFile = record.m_strFile;
    m_bAnyFile = true;
  }
  if (m_content == Content::kFindings)
    m_output.Write("  " + utf8::Visible(cp932::LabelToUtf8(record.m_strLabel)) + "\n");
}
