#pragma once
// The results view's tree. Its labels are never edited: the gestures that
// would start editing one — a second, slow click on the selected item, or F2 —
// ask for a hit viewer instead (labelEditRequested).
//
// Once an item is selected, one always is: a click on the empty area or a
// Ctrl+click does not clear the selection. A right click leaves it alone too:
// the pop-up menu acts on the selected item, not the one under the mouse.

#include <QTimer>
#include <QTreeView>

class CResultsTreeView : public QTreeView {
  Q_OBJECT
 public:
  explicit CResultsTreeView(QWidget* parent = nullptr);

  // Opens or closes `count` top-level rows from `first` on, with one layout
  // of the tree for all of them rather than one per row.
  void SetFileRowsExpanded(int first, int count, bool expanded);

 signals:
  void labelEditRequested();

 protected:
  bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index,
                                                       const QEvent* event) const override;

 private:
  // A click on the selected item counts only when no double click follows
  // within the double-click time.
  QTimer m_slowClick;
  bool m_bAfterDoubleClick = false;
};
