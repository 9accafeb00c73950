#pragma once
#include <QProxyStyle>

// The look of a child window: a maximized child keeps its own title bar, so
// that its title (the folder being scanned) stays in view and the main
// window's caption stays "Sokuro" instead of taking the child's title.
class CChildFrameStyle : public QProxyStyle {
  Q_OBJECT
 public:
  int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                QStyleHintReturn* returnData) const override;
};
