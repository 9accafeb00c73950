#include "res/TreeLineStyle.h"

#include <QPainter>
#include <QStyleOption>

CTreeLineStyle::CTreeLineStyle() : QProxyStyle() {}

void CTreeLineStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option,
                                   QPainter* painter, const QWidget* widget) const {
  if (element != PE_IndicatorBranch) {
    QProxyStyle::drawPrimitive(element, option, painter, widget);
    return;
  }
  // One cell of the branch column: a vertical line where a later sibling of
  // this item or of an ancestor follows, a horizontal one to the item itself.
  const QRect r = option->rect;
  const int x = r.left() + r.width() / 2;
  const int y = r.top() + r.height() / 2;
  painter->save();
  QPen pen(option->palette.color(QPalette::Disabled, QPalette::WindowText), 1, Qt::DotLine);
  painter->setPen(pen);
  const bool item = option->state & State_Item;
  const bool sibling = option->state & State_Sibling;
  const bool rightToLeft = option->direction == Qt::RightToLeft;
  if (item) painter->drawLine(x, y, rightToLeft ? r.left() : r.right(), y);
  if (sibling)
    painter->drawLine(x, r.top(), x, r.bottom());
  else if (item)
    painter->drawLine(x, r.top(), x, y);
  if (option->state & State_Children) {
    // The button: a 9-pixel box with a minus when open, a plus when closed.
    const QRect box(x - 4, y - 4, 8, 8);
    painter->setPen(QPen(option->palette.color(QPalette::Dark), 1));
    painter->setBrush(option->palette.color(QPalette::Base));
    painter->drawRect(box);
    painter->setPen(QPen(option->palette.color(QPalette::Text), 1));
    painter->drawLine(x - 2, y, x + 2, y);
    if (!(option->state & State_Open)) painter->drawLine(x, y - 2, x, y + 2);
  }
  painter->restore();
}
