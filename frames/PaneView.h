#pragma once
// A column of a child window that shows nothing yet: it stands in the place of
// a view, joined to the document like one, and takes the focus like one.

#include <QWidget>

#include "engine/CmdTarget.h"
#include "engine/View.h"

class CPaneView : public QWidget, public CView, public CCmdTarget {
  Q_OBJECT
 public:
  CPaneView(const QString& accessibleName, QWidget* parent = nullptr);
  void OnUpdate(CView* sender, int hint) override;
};
