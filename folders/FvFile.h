#pragma once
// The folder view: the left column of a child window, where the user chooses
// what to scan. The folder tree that all windows share (the application's
// CFolderTree), a history of the last 20 folders chosen, the switch
// "サブフォルダーも探す" and the button "中止". Selecting a folder — by mouse,
// keyboard or the view itself — starts the document's scan of it at once.

#include <QIcon>
#include <QWidget>
#include <array>
#include <string>
#include <unordered_set>
#include <vector>

#include "engine/CmdTarget.h"
#include "engine/FolderTree.h"
#include "engine/View.h"

class QCheckBox;
class QComboBox;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class CSokuroJApp;
class CSokuroJDoc;

class FvFile : public QWidget, public CView, public CCmdTarget {
  Q_OBJECT
 public:
  // Controls, as object names.
  static constexpr int kTreeId = 1003;
  static constexpr int kHistoryId = 1004;
  static constexpr int kSubfoldersId = 1005;
  static constexpr int kStopId = 1007;
  // Limits of the walks over items and nodes.
  static constexpr int kStepLimit = 9999;
  static constexpr int kAheadLimit = 2000;         // after an expansion or collapse
  static constexpr int kDescentAheadLimit = 1000;  // while following a path
  static constexpr int kMinControlWidth = 50;
  // Item data: the node's position in the folder tree, and the indexes of
  // the item's pictures (normal, selected) among the nine: 0 floppy, 1 hard
  // disk, 2 network drive, 3 CD-ROM, 4 memory chip, 5 desktop, 6 home folder
  // (open, with papers), 7 closed folder, 8 open folder.
  static constexpr int kPositionRole = Qt::UserRole;
  static constexpr int kImageRole = Qt::UserRole + 1;
  static constexpr int kSelectedImageRole = Qt::UserRole + 2;
  static constexpr int kWaitingRole = Qt::UserRole + 3;  // true while its folder is being listed
  static constexpr int kHistoryPathRole = Qt::UserRole;  // the entry's path as bytes

  explicit FvFile(CSokuroJApp& app, QWidget* parent = nullptr);
  ~FvFile() override;

  // Fills the tree, then selects the folder given on the command line (first
  // window only), else the one saved last, else the home folder; the
  // selection starts the first scan. The subfolder switch starts off.
  virtual void OnInitialUpdate();
  // The document's changes are the results view's business.
  void OnUpdate(CView* sender, int hint) override;
  bool OnCmdMsg(int id, CCmdUI* ui) override;
  // Saves the first history entry as the folder to start with next time.
  virtual void OnDestroy();

  // Adds the children that the folder tree holds for `item`'s node, sorted.
  virtual void InsertChildItems(QTreeWidgetItem* item);
  virtual void AddFolderHistory(QComboBox* combo, const std::string& path);
  // Follows `path` down from `start` and its following siblings, listing
  // folders as needed, and selects the item where it ends.
  virtual void SelectPathBelow(QTreeWidgetItem* start, const std::string& path);
  // Follows `path` from the first root and gives the tree the focus.
  virtual void SelectFolder(const std::string& path);
  // Opens the selected folder in the desktop's file manager; tells the user
  // when there is none.
  virtual void GoToFolder();

  // Folder listings have come (see CFolderTree): the items that waited for
  // them get their children, a path being followed goes on, and the pass
  // over the visible items runs again for what has come into view.
  void OnFoldersListed();
  // Whether the view waits for a listing to go on following a path.
  bool IsFollowingPath() const { return m_descent.waiting; }

  QTreeWidget* Tree() const { return m_tree; }
  QComboBox* History() const { return m_history; }
  QCheckBox* SubfoldersBox() const { return m_subfolders; }
  QPushButton* StopButton() const { return m_stop; }
  std::vector<std::string> HistoryEntries() const;
  // The folder tree node an item stands for.
  static CFolderTree::Position PositionOf(const QTreeWidgetItem* item);

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  // Keeps a right click in the tree from selecting the folder under the
  // mouse: that would start a scan of it, and the menu acts on the selected one.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  CSokuroJDoc& Doc() const;
  void LayOut();
  void FillTree();
  void ListAhead(QTreeWidgetItem* first, int limit);
  // Asks for the node's listing unless it is listed or asked for; what it
  // asks for goes into `asked`.
  void AskForListing(CFolderTree::Position pos, std::unordered_set<const CFolderNode*>& asked);
  void Select(QTreeWidgetItem* item);
  // An item whose folder is being listed keeps its expand button and says
  // so to assistive technology until the listing comes.
  void SetWaiting(QTreeWidgetItem* item, bool waiting);
  // Following a path (SelectFolder): begun, gone on when a listing it waits
  // for comes, ended.
  void BeginDescent(const std::string& path, bool probing);
  void FollowPath(QTreeWidgetItem* start, const std::string& path);
  void EndDescent();
  bool m_bProbing = false;  // selecting the start folder: no scan, no history yet
  struct Descent {
    bool waiting = false;  // for the listing of `match`
    // Following the folder named on the command line, which is scanned
    // already: the tree selects it only when it gets there, quietly.
    bool probing = false;
    std::string target;
    QTreeWidgetItem* start = nullptr;  // selected when the path leads no further
    QTreeWidgetItem* match = nullptr;
    std::string rest;  // the path below `match`
  };
  Descent m_descent;
  std::vector<QTreeWidgetItem*> m_waitingItems;
  QTreeWidgetItem* NewItem(CFolderTree::Position pos, int image, int selectedImage) const;

  void OnItemExpanded();
  void OnSelChanged(QTreeWidgetItem* current);
  void OnHistorySelChange(int index);
  void OnSubfolders(bool on);
  void OnStop();

  CSokuroJApp& m_app;
  QCheckBox* m_subfolders = nullptr;
  QPushButton* m_stop = nullptr;
  QComboBox* m_history = nullptr;
  QTreeWidget* m_tree = nullptr;
  std::array<QIcon, 9> m_images;
  QIcon m_subfolderIcon;
};
