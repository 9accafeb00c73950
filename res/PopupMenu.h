#pragma once
// A view's context menu from a menu resource: opened at the mouse, or from
// the keyboard 5 pixels inside the view's top-left corner, owned by the main
// window so that its command takes the frame's route.

#include <QString>
#include <functional>

#include "res/Resources.h"

class QContextMenuEvent;
class QWidget;

// Shows `popup` for `view` and returns the command chosen, or 0. `enabled`
// tells each item's state as the frame's route gives it.
int TrackPopupMenu(QWidget* view, QWidget* owner, const QContextMenuEvent& event,
                   const res::MenuPopup& popup, const QString& accessibleName,
                   const std::function<bool(int id)>& enabled);
