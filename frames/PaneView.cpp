/*
 * A blank, focusable widget whose update handler does nothing.
 */
#include "frames/PaneView.h"

CPaneView::CPaneView(const QString& accessibleName, QWidget* parent) : QWidget(parent) {
  setAccessibleName(accessibleName);
  setFocusPolicy(Qt::StrongFocus);
  setBackgroundRole(QPalette::Base);
  // Without this, Qt leaves a child widget's Base background unpainted.
  setAutoFillBackground(true);
}

void CPaneView::OnUpdate(CView*, int) {}
