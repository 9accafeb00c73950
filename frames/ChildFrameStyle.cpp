/*
 * Answers one style hint with a fixed 1, whatever the widget, and leaves the others to the proxied
 * base style.
 */
#include "frames/ChildFrameStyle.h"

int CChildFrameStyle::styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                                QStyleHintReturn* returnData) const {
  if (hint == SH_Workspace_FillSpaceOnMaximize) return 1;
  return QProxyStyle::styleHint(hint, option, widget, returnData);
}
