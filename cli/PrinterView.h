#pragma once
#include <cstdint>

#include "cli/FindingWriter.h"
#include "cli/OutputFile.h"
#include "cli/ProgressLine.h"
#include "engine/View.h"

// The view of a scan document that prints findings as they arrive. After each
// examined file it writes the findings the document holds, then erases them
// from the document's result list, so that memory stays bounded however large
// the tree. Erasing is only right because this is the document's only view:
// no other view holds positions in the list.
class CPrinterView : public CView {
 public:
  CPrinterView(CFindingWriter& writer, COutputFile& output, CProgressLine& progress);

  void OnUpdate(CView* sender, int hint) override;

  // Writes and erases the findings the document holds; writes nothing once
  // the output has failed.
  void PrintPending();

  // Counted over every scan of the document: one run of sokuro-scan scans
  // each path given in turn.
  std::int64_t FilesExamined() const { return m_nFiles; }
  std::int64_t FindingsWritten() const { return m_nFindings; }

 private:
  CFindingWriter& m_writer;
  COutputFile& m_output;
  CProgressLine& m_progress;
  std::int64_t m_nFiles = 0;
  std::int64_t m_nFindings = 0;
};
