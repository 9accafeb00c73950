#pragma once
// The look of the program's two trees: dotted lines that join each item to
// its parent and its siblings, lines at the root too, and a small box with
// "+" or "-" on items that have children, as the tree controls of the system
// this program comes from draw them. The other styles of Qt draw no lines.

#include <QProxyStyle>

class CTreeLineStyle : public QProxyStyle {
  Q_OBJECT
 public:
  CTreeLineStyle();

  void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override;
};
