/*
 * Builds a temporary menu from a resource pop-up, runs it modally and returns the picked entry's
 * command id, leaving the caller to carry the command out.
 */
#include "res/PopupMenu.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QWidget>

int TrackPopupMenu(QWidget* view, QWidget* owner, const QContextMenuEvent& event,
                   const res::MenuPopup& popup, const QString& accessibleName,
                   const std::function<bool(int id)>& enabled) {
  const QPoint at = event.reason() == QContextMenuEvent::Keyboard ? view->mapToGlobal(QPoint(5, 5))
                                                                   : event.globalPos();
  QMenu menu(owner);
  menu.setAccessibleName(accessibleName);
  for (const res::MenuItem& entry : popup.items) {
    QAction* action = menu.addAction(QString::fromUtf8(entry.text));
    action->setData(entry.id);
    action->setEnabled(enabled(entry.id));
  }
  // Blocks until the menu closes; a dismissed menu gives null, reported as 0, so no entry's id may
  // be 0.
  const QAction* chosen = menu.exec(at);
  return chosen ? chosen->data().toInt() : 0;
}
