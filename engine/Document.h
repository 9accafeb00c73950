#pragma once
#include <functional>
#include <string>
#include <vector>

#include "CmdTarget.h"

class CView;

// A document with its views, in the order they were added. The document
// notifies its views of changes; it knows nothing of any toolkit.
class CDocument : public CCmdTarget {
 public:
  CDocument() = default;
  virtual ~CDocument();
  CDocument(const CDocument&) = delete;
  CDocument& operator=(const CDocument&) = delete;

  void AddView(CView* view);
  void RemoveView(CView* view);
  const std::vector<CView*>& Views() const { return m_views; }

  // Calls OnUpdate(sender, hint) on every view except `sender`, in order.
  void UpdateAllViews(CView* sender, int hint);

  const std::string& GetTitle() const { return m_strTitle; }
  virtual void SetTitle(const std::string& title);
  // Called after every change of the title (a window shows it as its caption).
  void SetTitleListener(std::function<void()> listener) { m_titleListener = std::move(listener); }

  // The file the document was last opened from or saved to; empty if none.
  const std::string& GetPathName() const { return m_strPathName; }
  void SetPathName(const std::string& path) { m_strPathName = path; }

  // The document file: a signature and a format version, and nothing of the
  // document's contents (a scan is never stored). False when the file cannot
  // be written, or read as such a file.
  static constexpr char kFileSignature[] = "SokuroJ Pakopa\x1a";
  static constexpr int kFileVersion = 1;
  virtual bool OnSaveDocument(const std::string& path);
  virtual bool OnOpenDocument(const std::string& path);

  // A new, empty document; false when it could not be prepared.
  virtual bool OnNewDocument() { return true; }
  // The document is being closed: its views are detached. The owner deletes it.
  virtual void OnCloseDocument();

 private:
  std::vector<CView*> m_views;
  std::string m_strTitle;
  std::string m_strPathName;
  std::function<void()> m_titleListener;
};
