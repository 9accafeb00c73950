#pragma once
// The splitter of a child window's two columns. Dragged narrower than its
// minimum width, the left column hides at once, as it did on the system this
// program comes from; QSplitter would hold it at the minimum until the drag
// goes below half of it.

#include <QSplitter>

class CColumnSplitter : public QSplitter {
  Q_OBJECT
 public:
  explicit CColumnSplitter(QWidget* parent = nullptr);

 protected:
  QSplitterHandle* createHandle() override;
};
