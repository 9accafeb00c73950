#include "engine/SokuroJDoc.h"

#include "engine/ScanEngine.h"

CSokuroJDoc::CSokuroJDoc(CScanEngine& engine) : m_engine(engine) {
  m_engine.AddDocument(this);
}

CSokuroJDoc::~CSokuroJDoc() { m_engine.RemoveDocument(this); }

ListResult CSokuroJDoc::StartScan(const std::string& folder, CView* sender) {
  m_scanResults.clear();
  m_scanQueue.clear();
  m_strFolder = folder;
  ListResult result = m_engine.ListFolder(m_strFolder, m_scanQueue);
  SetTitle(folder);
  // Views hold positions in the result list; they drop them on this hint.
  UpdateAllViews(sender, kHintScanStarted);
  return result;
}

void CSokuroJDoc::OnFileScanned() { UpdateAllViews(nullptr, kHintFileScanned); }

bool CSokuroJDoc::OnNewDocument() {
  if (!CDocument::OnNewDocument()) return false;
  SetTitle(std::string());
  return true;
}

void CSokuroJDoc::OnCloseDocument() {
  m_scanResults.clear();
  m_scanQueue.clear();
  // The pump must not find this document at its next call.
  m_engine.RemoveDocument(this);
  CDocument::OnCloseDocument();
}
