#include "engine/SokuroJDoc.h"

#include "engine/ResultsTree.h"
#include "engine/View.h"
#include "engine/ScanEngine.h"
#include "res/Resource.h"

CSokuroJDoc::CSokuroJDoc(CScanEngine& engine) : m_engine(engine) {
  m_engine.AddDocument(this);
}

CSokuroJDoc::~CSokuroJDoc() { m_engine.RemoveDocument(this); }

ListResult CSokuroJDoc::StartScan(const std::string& folder, CView* sender) {
  m_scanResults.clear();
  m_scanQueue.clear();
  m_strFolder = folder;
  ListResult result = ListResult::kQueued;
  if (m_engine.ListsStartFolderInPump()) {
    // Listed by the pump's first step, from data a reader thread brings: a
    // slow share does not hold up the caller (the window) for a moment.
    CDirEntry start;
    start.m_strPath = folder;
    start.m_nAttributes = CDirEntry::kAttrFolder;
    start.m_bStart = true;
    m_scanQueue.push_back(std::move(start));
  } else {
    result = m_engine.ListFolder(m_strFolder, m_scanQueue);
  }
  SetTitle(folder);
  // Views hold positions in the result list; they drop them on this hint.
  UpdateAllViews(sender, kHintScanStarted);
  m_engine.OnScanStarted();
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

bool CSokuroJDoc::OnCmdMsg(int id, CCmdUI* ui) {
  if (id != res::kIdExpand && id != res::kIdCollapse) return false;
  if (ui) {
    ui->Enable(OnUpdateExpandCollapse());
  } else if (id == res::kIdExpand) {
    OnExpand();
  } else {
    OnCollapse();
  }
  return true;
}

void CSokuroJDoc::OnExpand() {
  for (CView* view : Views())
    if (auto* tree = dynamic_cast<CResultsTree*>(view); tree && tree->TreeItemCount() > 0)
      tree->ExpandAll();
}

void CSokuroJDoc::OnCollapse() {
  for (CView* view : Views())
    if (auto* tree = dynamic_cast<CResultsTree*>(view); tree && tree->TreeItemCount() > 0)
      tree->CollapseAll();
}

bool CSokuroJDoc::OnUpdateExpandCollapse() const {
  for (CView* view : Views())
    if (auto* tree = dynamic_cast<CResultsTree*>(view); tree && tree->TreeItemCount() > 0)
      return true;
  return false;
}
