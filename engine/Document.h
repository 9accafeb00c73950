#pragma once
#include <string>
#include <vector>

class CView;

// A document with its views, in the order they were added. The document
// notifies its views of changes; it knows nothing of any toolkit.
class CDocument {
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
  virtual void SetTitle(const std::string& title) { m_strTitle = title; }

  // A new, empty document; false when it could not be prepared.
  virtual bool OnNewDocument() { return true; }
  // The document is being closed: its views are detached. The owner deletes it.
  virtual void OnCloseDocument();

 private:
  std::vector<CView*> m_views;
  std::string m_strTitle;
};
