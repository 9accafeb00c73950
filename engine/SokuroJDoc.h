#pragma once
#include <cstdint>
#include <string>

#include "Document.h"
#include "ResultRecord.h"
#include "ScanQueue.h"

class CScanEngine;
enum class ListResult;

// The state of one inspection of a folder: the folder, the queue of entries
// still to examine, the findings so far and the include-subfolders switch.
// The engine's pump takes the queue apart one entry per call.
class CSokuroJDoc : public CDocument {
 public:
  // Hints sent to the views.
  static constexpr int kHintScanStarted = 11;  // results and queue were just emptied
  static constexpr int kHintFileScanned = 20;  // one more file was examined

  // Joins the engine's open documents, after those created before it.
  explicit CSokuroJDoc(CScanEngine& engine);
  ~CSokuroJDoc() override;

  // Empties results and queue, lists `folder` (ending with '/') into the queue,
  // takes the folder as title and sends kHintScanStarted to every view but
  // `sender`. Returns how the listing went; a folder that cannot be listed
  // leaves the queue empty. When the engine has its pump list the first
  // folder (ListsStartFolderInPump), the folder is queued instead, marked as
  // the start, and kQueued is returned.
  virtual ListResult StartScan(const std::string& folder, CView* sender);
  // Sends kHintFileScanned to every view.
  virtual void OnFileScanned();

  bool OnNewDocument() override;
  // "展開" (32783) and "省略" (32784): every file item of this document's
  // results views opened or closed; enabled while one of them holds items.
  bool OnCmdMsg(int id, CCmdUI* ui) override;
  void OnExpand();
  void OnCollapse();
  bool OnUpdateExpandCollapse() const;
  // Deletes findings and queue and leaves the engine's open documents.
  void OnCloseDocument() override;

  CScanEngine& Engine() const { return m_engine; }

  std::string m_strFolder;
  CScanQueue m_scanQueue;
  CResultList m_scanResults;
  std::int32_t m_bSubfolders = 0;

 private:
  CScanEngine& m_engine;
};
