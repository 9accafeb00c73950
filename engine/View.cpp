/*
 * Unhooks a dying view from its document.
 */
#include "engine/View.h"

#include "engine/Document.h"

CView::~CView() {
  // Overrides in derived views no longer run here.
  if (m_pDocument) m_pDocument->RemoveView(this);
}
