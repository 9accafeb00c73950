#include "engine/Document.h"

#include <algorithm>

#include "engine/View.h"

CDocument::~CDocument() {
  for (CView* v : m_views) v->m_pDocument = nullptr;
}

void CDocument::AddView(CView* view) {
  if (view->m_pDocument == this) return;
  if (view->m_pDocument) view->m_pDocument->RemoveView(view);
  m_views.push_back(view);
  view->m_pDocument = this;
}

void CDocument::RemoveView(CView* view) {
  auto it = std::find(m_views.begin(), m_views.end(), view);
  if (it == m_views.end()) return;
  m_views.erase(it);
  view->m_pDocument = nullptr;
}

void CDocument::UpdateAllViews(CView* sender, int hint) {
  // By index: a view may detach itself (or another) while being told.
  for (std::size_t k = 0; k < m_views.size(); ++k) {
    CView* v = m_views[k];
    if (v != sender) v->OnUpdate(sender, hint);
  }
}

void CDocument::OnCloseDocument() {
  while (!m_views.empty()) RemoveView(m_views.back());
}
