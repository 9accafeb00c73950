#pragma once
// Dialog units: the form layouts' measure, a quarter of the font's average
// character width across and an eighth of its line height down, so that a
// form grows with its font.

#include <QFont>
#include <QFontMetrics>
#include <QRect>
#include <cmath>

class DialogUnits {
 public:
  explicit DialogUnits(const QFont& font) {
    const QFontMetrics metrics(font);
    m_x = metrics.averageCharWidth() / 4.0;
    m_y = metrics.height() / 8.0;
  }
  int X(double units) const { return static_cast<int>(std::lround(units * m_x)); }
  int Y(double units) const { return static_cast<int>(std::lround(units * m_y)); }
  QRect Rect(double x, double y, double w, double h) const { return QRect(X(x), Y(y), X(w), Y(h)); }

 private:
  double m_x = 0;
  double m_y = 0;
};
