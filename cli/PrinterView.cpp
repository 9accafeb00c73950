#include "cli/PrinterView.h"

#include "engine/SokuroJDoc.h"

CPrinterView::CPrinterView(CFindingWriter& writer, COutputFile& output,
                           CProgressLine& progress)
    : m_writer(writer), m_output(output), m_progress(progress) {}

void CPrinterView::OnUpdate(CView* /*sender*/, int hint) {
  if (hint != CSokuroJDoc::kHintFileScanned) return;
  ++m_nFiles;
  PrintPending();
}

void CPrinterView::PrintPending() {
  auto* doc = static_cast<CSokuroJDoc*>(GetDocument());
  if (doc == nullptr || doc->m_scanResults.empty()) return;
  // The progress line and the findings would share a line on one terminal.
  if (m_progress.SharesStdout()) m_progress.Erase();
  for (const CResultRecord& record : doc->m_scanResults) {
    if (m_output.Failed()) break;
    m_writer.Write(record);
    ++m_nFindings;
  }
  doc->m_scanResults.clear();
  // Each file's findings leave at once, so a reader of stdout sees them while
  // the scan goes on, and a failing destination is noticed early.
  m_output.Flush();
}
