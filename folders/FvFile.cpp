#include "folders/FvFile.h"

#include <QCheckBox>
#include <QCollator>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QFile>
#include <QHeaderView>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QSignalBlocker>
#include <QScrollBar>
#include <QTreeWidget>
#include <algorithm>
#include <unordered_set>

#include "app/SokuroJApp.h"
#include "desktop/FileManager.h"
#include "engine/FolderPaths.h"
#include "engine/SokuroJDoc.h"
#include "frames/MainFrame.h"
#include "platform/ShownPath.h"
#include "res/Resource.h"
#include "res/DialogUnits.h"
#include "res/PopupMenu.h"
#include "res/Resources.h"
#include "res/TreeLineStyle.h"
#include "settings/Settings.h"

Q_DECLARE_METATYPE(CFolderTree::Position)

namespace {

// Indexes of the pictures (see kImageRole).
constexpr int kImageHardDisk = 1;
constexpr int kImageFolder = 7;
constexpr int kImageOpenFolder = 8;

int ImageOfKind(std::int32_t kind) {
  switch (kind) {
    case 2: return 0;    // removable drive
    case 3: return 1;    // fixed drive
    case 4: return 2;    // network drive
    case 5: return 3;    // optical drive
    case 6: return 4;    // RAM disk
    case CFolderNode::kKindDesktop: return 5;
    case CFolderNode::kKindPersonal: return 6;
    default: return kImageHardDisk;  // a drive of unknown type
  }
}

QString FolderFile(int image) {
  static const char* const files[9] = {"floppy", "harddisk", "network-drive", "cdrom", "ramdisk",
                                       "desktop", "home", "folder-closed", "folder-open"};
  return QStringLiteral(":/res/icons/folders/%1.svg").arg(files[image]);
}

QString DisplayName(const std::string& bytes) { return QString::fromStdString(ShownPath(bytes)); }

}  // namespace

FvFile::FvFile(CSokuroJApp& app, QWidget* parent) : QWidget(parent), m_app(app) {
  setAccessibleName(QStringLiteral("フォルダー"));
  // The tree's nine pictures; a root shows the same one when selected (no
  // tint of the style's own), a subfolder the open folder.
  for (int i = 0; i < static_cast<int>(m_images.size()); ++i) {
    m_images[i].addFile(FolderFile(i), QSize(), QIcon::Normal);
    m_images[i].addFile(FolderFile(i), QSize(), QIcon::Selected);
  }
  m_subfolderIcon.addFile(FolderFile(kImageFolder), QSize(), QIcon::Normal);
  m_subfolderIcon.addFile(FolderFile(kImageOpenFolder), QSize(), QIcon::Selected);

  m_subfolders = new QCheckBox(QStringLiteral("サブフォルダーも探す"), this);
  m_subfolders->setObjectName(QString::number(kSubfoldersId));
  m_stop = new QPushButton(QStringLiteral("中止"), this);
  m_stop->setObjectName(QString::number(kStopId));
  m_stop->setAccessibleDescription(QStringLiteral("検索を中止します。見つかった結果は残ります"));

  m_history = new QComboBox(this);  // a drop-down list: no typing
  m_history->setObjectName(QString::number(kHistoryId));
  m_history->setAccessibleName(QStringLiteral("フォルダーの履歴"));
  m_history->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  m_history->setMinimumContentsLength(4);

  m_tree = new QTreeWidget(this);
  m_tree->setObjectName(QString::number(kTreeId));
  m_tree->setAccessibleName(QStringLiteral("フォルダーの木"));
  m_tree->setHeaderHidden(true);
  m_tree->setColumnCount(1);
  m_tree->setRootIsDecorated(true);
  // Lines between the items and at the root, with +/- buttons.
  auto* lines = new CTreeLineStyle;
  lines->setParent(m_tree);
  m_tree->setStyle(lines);
  m_tree->setUniformRowHeights(true);
  m_tree->setIconSize(QSize(16, 16));
  m_tree->setSelectionMode(QAbstractItemView::SingleSelection);
  m_tree->viewport()->installEventFilter(this);
  m_tree->setExpandsOnDoubleClick(true);
  // Long names scroll sideways instead of being cut.
  m_tree->header()->setStretchLastSection(false);
  m_tree->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);

  // The view takes the focus as its tree.
  setFocusProxy(m_tree);

  connect(m_tree, &QTreeWidget::itemExpanded, this, [this] { OnItemExpanded(); });
  connect(m_tree, &QTreeWidget::itemCollapsed, this, [this] { OnItemExpanded(); });
  // The selection, not the current item: the tree makes an item current
  // without selecting it when it first gets the focus, which is no choice.
  connect(m_tree, &QTreeWidget::itemSelectionChanged, this, [this] {
    const QList<QTreeWidgetItem*> selected = m_tree->selectedItems();
    OnSelChanged(selected.isEmpty() ? nullptr : selected.first());
  });
  connect(m_tree, &QTreeWidget::itemDoubleClicked, this, [this] { GoToFolder(); });
  connect(m_history, &QComboBox::activated, this, [this](int index) { OnHistorySelChange(index); });
  // The box's state, however it changed: a click, the space bar, or the
  // "Toggle" action of assistive technology, which changes the state without
  // a click. One signal per change, so a click counts once; the program's own
  // settings of the box block it.
  connect(m_subfolders, &QCheckBox::toggled, this, [this](bool on) { OnSubfolders(on); });
  connect(m_stop, &QPushButton::clicked, this, [this] { OnStop(); });
}

FvFile::~FvFile() = default;

CSokuroJDoc& FvFile::Doc() const { return *static_cast<CSokuroJDoc*>(GetDocument()); }

CFolderTree::Position FvFile::PositionOf(const QTreeWidgetItem* item) {
  return item->data(0, kPositionRole).value<CFolderTree::Position>();
}

void FvFile::OnUpdate(CView*, int) {}

void FvFile::OnInitialUpdate() {
  LayOut();
  FillTree();
  if (const std::string start = m_app.TakeStartFolder(); !start.empty()) {
    // A folder named on the command line is scanned at once. The tree follows
    // it as far as the listings allow, and selects it — without a second
    // scan — only where it gets there: a hidden folder on the way stops it
    // at a folder above, which must not be selected, scanned or remembered.
    AddFolderHistory(m_history, start);
    Doc().StartScan(start, this);
    BeginDescent(start, true);
  } else if (const std::string saved = m_app.Settings().ReadString(CSettings::kCView,
                                                                     CSettings::kStDir, "");
             !saved.empty()) {
    BeginDescent(saved, false);
  } else if (std::string home = m_app.GetShellFolderPath("personal"); !home.empty()) {
    if (home.back() != '/') home += '/';
    BeginDescent(home, false);
  }
  Doc().m_bSubfolders = 0;
  const QSignalBlocker quiet(m_subfolders);
  m_subfolders->setChecked(false);
}

void FvFile::FillTree() {
  CFolderTree& model = m_app.FolderTree();
  if (model.empty()) m_app.BuildFolderRoots();
  // The roots' listings were asked for as the roots were made, perhaps by
  // another window; each is waited for a moment, as ListAhead waits.
  const auto deadline = CFolderTree::Clock::now() + m_app.m_folderListingWait;
  for (auto pos = model.Nodes().begin(); pos != model.Nodes().end(); ++pos) {
    if (pos->m_posParent) continue;
    const int image = ImageOfKind(pos->m_nNodeKind);
    QTreeWidgetItem* root = NewItem(pos, image, image);
    m_tree->addTopLevelItem(root);
    if (!model.RequestListing(pos)) m_app.AwaitFolderListing(*pos, deadline);
    if (pos->m_nSubfolders == CFolderNode::kNotListed)
      SetWaiting(root, true);
    else if (pos->m_nSubfolders > 0)
      InsertChildItems(root);
  }
}

QTreeWidgetItem* FvFile::NewItem(CFolderTree::Position pos, int image, int selectedImage) const {
  auto* item = new QTreeWidgetItem;
  item->setText(0, DisplayName(pos->m_strName));
  item->setData(0, kPositionRole, QVariant::fromValue(pos));
  item->setData(0, kImageRole, image);
  item->setData(0, kSelectedImageRole, selectedImage);
  item->setIcon(0, image == selectedImage ? m_images[image] : m_subfolderIcon);
  return item;
}

void FvFile::InsertChildItems(QTreeWidgetItem* item) {
  const CFolderTree::Position pos = PositionOf(item);
  const auto end = m_app.FolderTree().Nodes().end();
  QList<QTreeWidgetItem*> children;
  int steps = 0;
  for (auto it = std::next(pos); it != end && it->m_posParent && steps < kStepLimit; ++it, ++steps)
    if (it->m_posParent == &*pos) children.append(NewItem(it, kImageFolder, kImageOpenFolder));
  if (children.isEmpty()) return;
  // Sorted as a file manager sorts names: by the locale, ignoring case; names
  // equal that way keep the file system's order.
  children = item->takeChildren() + children;
  QCollator collator;
  collator.setCaseSensitivity(Qt::CaseInsensitive);
  std::stable_sort(children.begin(), children.end(), [&](QTreeWidgetItem* a, QTreeWidgetItem* b) {
    return collator.compare(a->text(0), b->text(0)) < 0;
  });
  item->addChildren(children);
}

void FvFile::ListAhead(QTreeWidgetItem* first, int limit) {
  // Every listing is asked for first, so that slow ones overlap.
  std::unordered_set<const CFolderNode*> asked;
  int count = 0;
  for (QTreeWidgetItem* item = first; item && count < limit; item = m_tree->itemBelow(item), ++count)
    AskForListing(PositionOf(item), asked);
  // Listings that come within a moment are used at once, as if the folders
  // were read here: on a local disk the tree grows in place, with no state
  // of waiting to be seen. Slower ones come later (OnFoldersListed), and
  // their items wait with their expand buttons. Only listings asked for now
  // are waited for: one asked for earlier has had its moment.
  const auto deadline = CFolderTree::Clock::now() + m_app.m_folderListingWait;
  count = 0;
  for (QTreeWidgetItem* item = first; item && count < limit; item = m_tree->itemBelow(item), ++count) {
    const CFolderTree::Position pos = PositionOf(item);
    AskForListing(pos, asked);  // an item that has come into view meanwhile
    if (asked.count(&*pos)) m_app.AwaitFolderListing(*pos, deadline);
    if (pos->m_nSubfolders == CFolderNode::kNotListed)
      SetWaiting(item, true);
    else if (item->childCount() == 0 && pos->m_nSubfolders > 0)
      InsertChildItems(item);
  }
}

void FvFile::AskForListing(CFolderTree::Position pos, std::unordered_set<const CFolderNode*>& asked) {
  CFolderTree& model = m_app.FolderTree();
  if (pos->m_nSubfolders != CFolderNode::kNotListed || model.IsBeingListed(*pos)) return;
  model.RequestListing(pos);
  asked.insert(&*pos);
}

void FvFile::SetWaiting(QTreeWidgetItem* item, bool waiting) {
  if (item->data(0, kWaitingRole).toBool() == waiting) return;
  item->setData(0, kWaitingRole, waiting);
  item->setChildIndicatorPolicy(waiting ? QTreeWidgetItem::ShowIndicator
                                        : QTreeWidgetItem::DontShowIndicatorWhenChildless);
  const QString note = waiting ? QStringLiteral("読み込み中") : QString();
  item->setToolTip(0, note);
  item->setData(0, Qt::AccessibleDescriptionRole, note);
  if (waiting) m_waitingItems.push_back(item);
}

void FvFile::OnFoldersListed() {
  // The items that waited: those whose folder has subfolders get them, as
  // the pass that asked would have given them.
  std::vector<QTreeWidgetItem*> waiting;
  waiting.swap(m_waitingItems);
  for (QTreeWidgetItem* item : waiting) {
    const CFolderTree::Position pos = PositionOf(item);
    if (pos->m_nSubfolders == CFolderNode::kNotListed) {
      m_waitingItems.push_back(item);
      continue;
    }
    SetWaiting(item, false);
    if (item->childCount() == 0 && pos->m_nSubfolders > 0) InsertChildItems(item);
  }
  if (m_descent.waiting && PositionOf(m_descent.match)->m_nSubfolders != CFolderNode::kNotListed) {
    // The path goes on below the folder whose listing it waited for, as
    // SelectPathBelow would have gone on had the listing been there.
    m_descent.waiting = false;
    QTreeWidgetItem* match = m_descent.match;
    QTreeWidgetItem* start = m_descent.start;
    const std::string rest = m_descent.rest;
    if (match->childCount() == 0) ListAhead(match, kDescentAheadLimit);
    if (match->childCount() == 0) {
      Select(start);
      EndDescent();
    } else {
      FollowPath(match->child(0), rest);
    }
  }
  // Children put under an open item have come into view.
  OnItemExpanded();
}

void FvFile::OnItemExpanded() {
  // One level ahead of what is visible, so that every visible folder with
  // subfolders shows its expand button and has its children ready.
  QTreeWidgetItem* first = m_tree->itemAt(0, 0);
  if (!first) first = m_tree->topLevelItem(0);
  ListAhead(first, kAheadLimit);
}

void FvFile::Select(QTreeWidgetItem* item) {
  m_bProbing = m_descent.probing;
  m_tree->setCurrentItem(item);
  m_bProbing = false;
  m_tree->scrollToItem(item);  // also opens the folders above it
  // Sideways too: a deep folder's name is to the right of what shows.
  const QRect shown = m_tree->visualItemRect(item);
  QScrollBar* across = m_tree->horizontalScrollBar();
  if (shown.left() < 0 || shown.left() > m_tree->viewport()->width() * 2 / 3)
    across->setValue(across->value() + shown.left() - m_tree->indentation());
}

void FvFile::OnSelChanged(QTreeWidgetItem* current) {
  if (!current || m_bProbing) return;
  // A choice of the user's ends a path still being followed.
  m_descent = {};
  const std::string path = m_app.FolderTree().GetFolderPath(*PositionOf(current));
  AddFolderHistory(m_history, path);
  Doc().StartScan(path, this);
}

std::vector<std::string> FvFile::HistoryEntries() const {
  std::vector<std::string> entries;
  for (int i = 0; i < m_history->count(); ++i)
    entries.push_back(m_history->itemData(i, kHistoryPathRole).toByteArray().toStdString());
  return entries;
}

void FvFile::AddFolderHistory(QComboBox* combo, const std::string& path) {
  std::vector<std::string> entries;
  for (int i = 0; i < combo->count(); ++i)
    entries.push_back(combo->itemData(i, kHistoryPathRole).toByteArray().toStdString());
  const std::vector<std::string> history = PushFolderHistory(entries, path);
  // Filling the box is no choice of the user's: only `activated` counts.
  const QSignalBlocker blocker(combo);
  combo->clear();
  for (const std::string& entry : history)
    combo->addItem(DisplayName(entry), QByteArray::fromStdString(entry));
  combo->setCurrentIndex(0);
}

void FvFile::OnHistorySelChange(int index) {
  BeginDescent(m_history->itemData(index, kHistoryPathRole).toByteArray().toStdString(), false);
}

void FvFile::BeginDescent(const std::string& path, bool probing) {
  m_descent = {};
  m_descent.probing = probing;
  m_descent.target = path;
  SelectFolder(path);
  if (!m_descent.waiting) EndDescent();
}

void FvFile::SelectFolder(const std::string& path) {
  if (path.empty()) return;
  QTreeWidgetItem* item = m_tree->itemAt(0, 0);
  if (!item) item = m_tree->topLevelItem(0);
  if (!item) return;
  for (int steps = 0; item->parent() && steps < kStepLimit; ++steps) item = item->parent();
  // The roots before it are opened and closed again on the way back to the first.
  int index = m_tree->indexOfTopLevelItem(item);
  for (int steps = 0; index > 0 && steps < kStepLimit; ++steps) {
    QTreeWidgetItem* root = m_tree->topLevelItem(--index);
    root->setExpanded(true);
    root->setExpanded(false);
  }
  FollowPath(m_tree->topLevelItem(0), path);
  m_tree->setFocus(Qt::OtherFocusReason);
}

void FvFile::FollowPath(QTreeWidgetItem* start, const std::string& path) {
  SelectPathBelow(start, path);
  if (!m_descent.waiting) EndDescent();
}

void FvFile::EndDescent() {
  if (m_descent.probing) {
    // The folder named on the command line is selected only where the tree
    // reached it; anything above it is not.
    const QList<QTreeWidgetItem*> selected = m_tree->selectedItems();
    if (!selected.isEmpty() &&
        m_app.FolderTree().GetFolderPath(*PositionOf(selected.first())) != m_descent.target) {
      const QSignalBlocker quiet(m_tree);
      m_tree->clearSelection();
      m_tree->setCurrentItem(nullptr);
    }
  }
  m_descent = {};
}

void FvFile::SelectPathBelow(QTreeWidgetItem* start, const std::string& path) {
  std::string rest = path;
  while (start && !rest.empty()) {
    auto [name, after] = SplitFirstComponent(rest);
    QTreeWidgetItem* parent = start->parent();
    const int count = parent ? parent->childCount() : m_tree->topLevelItemCount();
    const int first = parent ? parent->indexOfChild(start) : m_tree->indexOfTopLevelItem(start);
    QTreeWidgetItem* match = nullptr;
    for (int i = first, steps = 0; !name.empty() && i < count && steps < kStepLimit; ++i, ++steps) {
      QTreeWidgetItem* item = parent ? parent->child(i) : m_tree->topLevelItem(i);
      if (PositionOf(item)->m_strName == name) {
        match = item;
        break;
      }
    }
    if (!match) {
      Select(start);
      return;
    }
    if (after.empty()) {
      Select(match);
      return;
    }
    if (match->childCount() == 0) ListAhead(match, kDescentAheadLimit);
    if (match->childCount() == 0 && PositionOf(match)->m_nSubfolders == CFolderNode::kNotListed) {
      // Its listing has not come: the path is followed on when it does.
      m_descent.waiting = true;
      m_descent.start = start;
      m_descent.match = match;
      m_descent.rest = std::move(after);
      return;
    }
    if (match->childCount() == 0) {
      Select(start);
      return;
    }
    start = match->child(0);
    rest = std::move(after);
  }
}

void FvFile::GoToFolder() {
  const QList<QTreeWidgetItem*> selected = m_tree->selectedItems();
  if (selected.isEmpty()) return;
  const std::string folder = m_app.FolderTree().GetFolderPath(*PositionOf(selected.first()));
  // With no file manager to show it (Sokuro is never started for this), the
  // user is told; the answer may come later, once the bus's file manager has
  // failed, when this view may be gone.
  OpenFolderInFileManager(folder, [view = QPointer<FvFile>(this), folder] {
    if (!view) return;
    QMessageBox::warning(view->m_app.MainFrame(), "Sokuro",
                         QStringLiteral("%1 を開けません。\nファイルマネージャーがインストールされていません。")
                             .arg(QString::fromStdString(ShownPath(folder))));
  });
}

bool FvFile::OnCmdMsg(int id, CCmdUI* ui) {
  if (id != res::kIdGotoFolder) return false;
  if (!ui) GoToFolder();
  return true;
}

void FvFile::OnSubfolders(bool on) {
  // The pump reads the switch at every folder it meets, so a running scan
  // follows it from the next folder on.
  Doc().m_bSubfolders = on ? 1 : 0;
}

void FvFile::OnStop() {
  // The findings so far stay; the pump has nothing left to do here. Reads
  // still outstanding for this scan are dropped with the queue.
  Doc().m_scanQueue.clear();
  // The pump's next call shows "end": at once, also when the button was
  // pressed without input (assistive technology presses it directly) or the
  // scan was waiting for a read.
  m_app.IdleDriver().Wake();
}

void FvFile::OnDestroy() {
  const std::vector<std::string> entries = HistoryEntries();
  if (!entries.empty() && !entries.front().empty())
    m_app.Settings().WriteString(CSettings::kCView, CSettings::kStDir, entries.front());
}

void FvFile::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  LayOut();
}

void FvFile::LayOut() {
  // The switch and the button sit where the form puts them, measured in
  // dialog units (a quarter of the average character width across, an
  // eighth of the line height down), but never smaller than their text needs.
  const QFontMetrics metrics(font());
  const DialogUnits du(font());
  const QSize boxHint = m_subfolders->sizeHint();
  m_subfolders->setGeometry(du.X(1), 0, std::max(du.X(77), boxHint.width()),
                            std::max(du.Y(11), boxHint.height()));
  const int stopWidth = metrics.horizontalAdvance(m_stop->text()) + 2 * metrics.averageCharWidth();
  m_stop->setGeometry(std::max(du.X(79), m_subfolders->geometry().right() + 3), du.Y(1),
                      std::max(du.X(23), stopWidth), std::max(du.Y(10), metrics.height() + 6));
  // The history 20 pixels down and the tree 40 — lower when the font is
  // taller than the 8-pixel rows those figures were made for.
  const int width = std::max(this->width(), kMinControlWidth);
  const int rowBottom = std::max(m_subfolders->geometry().bottom(), m_stop->geometry().bottom()) + 1;
  const int historyTop = std::max(20, rowBottom + 2);
  const int historyHeight = m_history->sizeHint().height();
  m_history->setGeometry(0, historyTop, width, historyHeight);
  const int treeTop = std::max(40, historyTop + historyHeight + 2);
  m_tree->setGeometry(0, treeTop, width, std::max(height() - treeTop, 0));
}

bool FvFile::eventFilter(QObject* watched, QEvent* event) {
  const bool press = event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick;
  if (watched == m_tree->viewport() && press &&
      static_cast<QMouseEvent*>(event)->button() == Qt::RightButton)
    return true;  // the context menu event that follows still arrives
  return QWidget::eventFilter(watched, event);
}

void FvFile::contextMenuEvent(QContextMenuEvent* event) {
  CMainFrame* frame = m_app.MainFrame();
  if (!frame) return;
  // The frame owns the menu, so its command takes the normal route to the
  // active view; the command acts on the selected folder.
  const int id = TrackPopupMenu(this, frame, *event, res::FolderMenu(),
                                QStringLiteral("フォルダーのメニュー"), [frame](int command) {
                                  CCmdUI ui(command);
                                  return frame->RouteCommand(command, &ui) && ui.m_bEnabled;
                                });
  if (id) frame->Execute(id);
}
