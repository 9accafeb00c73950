#include "frames/ColumnSplitter.h"

#include <QMouseEvent>
#include <QSplitterHandle>

namespace {

// The bar between the columns: a drag that would leave the column before it
// narrower than that column's minimum collapses the column instead.
class ColumnHandle : public QSplitterHandle {
 public:
  using QSplitterHandle::QSplitterHandle;

 protected:
  void mousePressEvent(QMouseEvent* event) override {
    m_grip = event->position().toPoint().x();
    QSplitterHandle::mousePressEvent(event);
  }
  void mouseMoveEvent(QMouseEvent* event) override {
    QSplitter* s = splitter();
    const int index = s->indexOf(this);
    if ((event->buttons() & Qt::LeftButton) && index == 1 && s->orientation() == Qt::Horizontal) {
      const int left = s->mapFromGlobal(event->globalPosition().toPoint()).x() - m_grip;
      QWidget* column = s->widget(0);
      if (left < column->minimumWidth()) {
        QList<int> sizes = s->sizes();
        if (sizes.value(0) != 0) {
          sizes[1] += sizes[0];
          sizes[0] = 0;
          s->setSizes(sizes);
          emit s->splitterMoved(0, index);
        }
        return;
      }
    }
    QSplitterHandle::mouseMoveEvent(event);
  }

 private:
  int m_grip = 0;  // where in the bar the drag took hold
};

}  // namespace

CColumnSplitter::CColumnSplitter(QWidget* parent) : QSplitter(Qt::Horizontal, parent) {}

QSplitterHandle* CColumnSplitter::createHandle() { return new ColumnHandle(orientation(), this); }
