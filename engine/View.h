#pragma once

class CDocument;

// A view of a document: told of the document's changes through OnUpdate.
class CView {
 public:
  CView() = default;
  virtual ~CView();
  CView(const CView&) = delete;
  CView& operator=(const CView&) = delete;

  // `sender` is the view that caused the change, or null; `hint` says what changed.
  virtual void OnUpdate(CView* sender, int hint) = 0;
  // The view no longer shows its document (closed, or the view was moved):
  // whatever it keeps of the document's contents must go.
  virtual void OnDetach() {}

  CDocument* GetDocument() const { return m_pDocument; }

 private:
  friend class CDocument;
  CDocument* m_pDocument = nullptr;
};
