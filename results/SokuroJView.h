#pragma once
// The results view: the right column of a child window. A tree with one item
// per file, labelled with its path, and under it one item per finding,
// labelled with the finding's tag and excerpt. It grows after every examined
// file (hint 20) from where it stopped the last time, and empties when a new
// inspection begins (hint 11).

#include <QIcon>
#include <QPointer>
#include <QWidget>
#include <list>
#include <string>

#include "engine/CmdTarget.h"
#include "engine/ResultRecord.h"
#include "engine/View.h"

class QTreeWidget;
class QTreeWidgetItem;
class CSokuroJDoc;

class CSokuroJView : public QWidget, public CView, public CCmdTarget {
  Q_OBJECT
 public:
  static constexpr int kTreeId = 1000;
  static constexpr int kPassLimit = 9999;  // records examined in one pass at most
  static constexpr int kMinTreeWidth = 50;

  explicit CSokuroJView(QWidget* parent = nullptr);
  ~CSokuroJView() override;

  void OnUpdate(CView* sender, int hint) override;
  virtual void BeginResults();
  virtual void AppendResults();
  // Closes a hit viewer opened from this view and forgets it.
  virtual void CloseHitViewer(QWidget* viewer);
  void AddHitViewer(QWidget* viewer);
  int HitViewerCount() const { return static_cast<int>(m_hitViewers.size()); }

  QTreeWidget* Tree() const { return m_tree; }
  // The finding or file record an item stands for.
  static const CResultRecord* RecordOf(const QTreeWidgetItem* item);

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  CSokuroJDoc* Doc() const;
  void InsertFileItem(CResultList::iterator pos);
  void InsertFindingItem(CResultList::iterator pos);

  QTreeWidget* m_tree = nullptr;
  QIcon m_fileIcon;
  QIcon m_findingIcon;
  CResultList::iterator m_posCursor{};
  CResultList::iterator m_posShown{};
  std::string m_strCurFile;  // path of the last file item; empty: no findings shown
  QTreeWidgetItem* m_hFileItem = nullptr;
  std::list<QPointer<QWidget>> m_hitViewers;
};
