#include "results/ResultsTreeView.h"

#include <QApplication>
#include <QMouseEvent>

CResultsTreeView::CResultsTreeView(QWidget* parent) : QTreeView(parent) {
  setEditTriggers(QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed |
                  QAbstractItemView::DoubleClicked);
  m_slowClick.setSingleShot(true);
  connect(&m_slowClick, &QTimer::timeout, this, &CResultsTreeView::labelEditRequested);
}

void CResultsTreeView::SetFileRowsExpanded(int first, int count, bool expanded) {
  // With a layout pending, the tree only notes each row's state.
  scheduleDelayedItemsLayout();
  for (int row = first; row < first + count; ++row) setExpanded(model()->index(row, 0), expanded);
}

void CResultsTreeView::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::RightButton) {
    event->accept();  // the context menu follows; nothing is selected
    return;
  }
  m_bAfterDoubleClick = false;
  QTreeView::mousePressEvent(event);
}

void CResultsTreeView::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() == Qt::RightButton) {
    event->accept();
    return;
  }
  QTreeView::mouseDoubleClickEvent(event);
}

QItemSelectionModel::SelectionFlags CResultsTreeView::selectionCommand(const QModelIndex& index,
                                                                       const QEvent* event) const {
  if (!index.isValid()) return QItemSelectionModel::NoUpdate;
  const QItemSelectionModel::SelectionFlags flags = QTreeView::selectionCommand(index, event);
  // Ctrl+click or Ctrl+Space on the selected item would deselect it.
  if (flags & (QItemSelectionModel::Deselect | QItemSelectionModel::Toggle))
    return QItemSelectionModel::ClearAndSelect | (flags & QItemSelectionModel::Rows);
  return flags;
}

bool CResultsTreeView::edit(const QModelIndex& index, EditTrigger trigger, QEvent*) {
  switch (trigger) {
    case DoubleClicked:
      // The release that ends a double click on the selected item is no slow click.
      m_slowClick.stop();
      m_bAfterDoubleClick = true;
      break;
    case SelectedClicked:
      if (!m_bAfterDoubleClick && index.isValid()) {
        m_slowClick.setInterval(QApplication::doubleClickInterval());
        m_slowClick.start();
      }
      break;
    case EditKeyPressed:
      if (index.isValid()) emit labelEditRequested();
      break;
    default:
      break;
  }
  return false;  // no editor, ever
}
