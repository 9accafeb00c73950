/*
 * Turns the gestures that would edit a tree label, F2 or a slow second click on the selected item,
 * into labelEditRequested; the click counts only once a single-shot timer has run out without a
 * double click stopping it.
 */
#include "results/ResultsTreeWidget.h"

#include <QApplication>

CResultsTreeWidget::CResultsTreeWidget(QWidget* parent) : QTreeWidget(parent) {
  setEditTriggers(QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed |
                  QAbstractItemView::DoubleClicked);
  m_slowClick.setSingleShot(true);
  connect(&m_slowClick, &QTimer::timeout, this, &CResultsTreeWidget::labelEditRequested);
}

void CResultsTreeWidget::mousePressEvent(QMouseEvent* event) {
  // Cleared with each new press, so that its release can start the timer again.
  m_bAfterDoubleClick = false;
  QTreeWidget::mousePressEvent(event);
}

bool CResultsTreeWidget::edit(const QModelIndex& index, EditTrigger trigger, QEvent*) {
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
