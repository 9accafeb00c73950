#pragma once
// The results view: the right column of a child window. A tree with one item
// per file, labelled with its path, and under it one item per finding,
// labelled with the finding's tag and excerpt. It grows after every examined
// file (hint 20) from where it stopped the last time, and empties when a new
// inspection begins (hint 11). The tree's rows are a model over the
// document's result list (CResultsModel), announced to the tree in batches.

#include <QPointer>
#include <QWidget>
#include <algorithm>
#include <functional>
#include <list>
#include <string>

#include "engine/CmdTarget.h"
#include "engine/ResultRecord.h"
#include "engine/ResultsTree.h"
#include "engine/View.h"

class QModelIndex;
class QTimer;
class QTreeView;
class CResultsModel;
class CResultsTreeView;
class CScanEngine;
class CSokuroJDoc;

class CSokuroJView : public QWidget, public CView, public CCmdTarget, public CResultsTree {
  Q_OBJECT
 public:
  static constexpr int kTreeId = 1000;
  static constexpr int kPassLimit = 9999;  // records examined in one pass at most
  static constexpr int kMinTreeWidth = 50;
  static constexpr int kImmediateRows = 200;  // top-level rows laid out at once per pass
  static constexpr int kFlushMs = 100;
  // A layout of the tree costs about 0.15 µs per top-level row, all in one
  // go; waiting one ms per kRowsPerFlushMs rows between batches keeps it
  // under a twentieth of the time, so that little input ever waits for one.
  static constexpr int kRowsPerFlushMs = 250;

  explicit CSokuroJView(QWidget* parent = nullptr);
  ~CSokuroJView() override;

  void OnUpdate(CView* sender, int hint) override;
  // The document is closing: its records go, and the rows pointing at them.
  void OnDetach() override;
  // Milliseconds between batches of new rows for a tree of `rows` top-level rows.
  static int FlushInterval(int rows) { return std::max(kFlushMs, rows / kRowsPerFlushMs); }
  // "結果を開く" (32774) and "選択を表示" (32776), enabled while an item is
  // selected; either acts on the selected item (a file item: its first finding).
  bool OnCmdMsg(int id, CCmdUI* ui) override;
  void OnOpenResult();
  void OnShowSelection();

  // Every file item opened or closed, at most kPassLimit of them, whatever
  // part of the tree is scrolled into view.
  int TreeItemCount() const override;
  void ExpandAll() override;
  void CollapseAll() override;
  void RepaintNow() override;
  virtual void BeginResults();
  virtual void AppendResults();
  // Closes a hit viewer opened from this view and forgets it.
  virtual void CloseHitViewer(QWidget* viewer);
  void AddHitViewer(QWidget* viewer);
  int HitViewerCount() const { return static_cast<int>(m_hitViewers.size()); }

  // Set by the child window: opening a file in the editor, and the frame's
  // command route (`query`: whether the command is enabled; otherwise carry
  // it out).
  std::function<void(const std::string& path)> m_openInEditor;
  std::function<bool(int id, bool query)> m_commandRoute;

  QTreeView* Tree() const;
  CResultsModel* Model() const { return m_model; }
  // The engine of the document shown (its code conversions), or null.
  CScanEngine* Engine() const;
  // Puts the rows made by the last passes into the tree now.
  void FlushPendingItems();
  // The finding or file record an item stands for.
  static const CResultRecord* RecordOf(const QModelIndex& index);

 protected:
  void resizeEvent(QResizeEvent* event) override;
  // Menu 105 at the mouse, or from the keyboard 5 pixels inside the view's
  // top-left corner; it acts on the selected item, not the one under the mouse.
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  CSokuroJDoc* Doc() const;
  void InsertFileItem(CResultList::iterator pos);
  void InsertFindingItem(CResultList::iterator pos);
  void SetAllExpanded(bool expanded);
  const CResultRecord* SelectedRecord() const;

  CResultsTreeView* m_tree = nullptr;
  CResultsModel* m_model = nullptr;
  CResultList::iterator m_posCursor{};
  CResultList::iterator m_posShown{};
  std::string m_strCurFile;  // path of the last file item; empty: no findings shown
  // Rows not yet announced to the tree wait in the model. Each announcement
  // of top-level rows makes the tree lay out all its rows again, so in a long
  // tree the rows of many passes go in together, at most every kFlushMs, or
  // less often as the tree grows (FlushInterval); a short tree takes them at once.
  QTimer* m_flushTimer = nullptr;
  std::list<QPointer<QWidget>> m_hitViewers;
};
