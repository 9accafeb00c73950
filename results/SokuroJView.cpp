#include "results/SokuroJView.h"

#include <QContextMenuEvent>
#include <QFile>
#include <QIcon>
#include <QResizeEvent>
#include <QTimer>
#include <QTreeWidget>

#include "engine/SokuroJDoc.h"
#include "platform/Cp932.h"
#include "platform/Utf8.h"
#include "res/Resource.h"
#include "res/PopupMenu.h"
#include "res/Resources.h"
#include "results/HitViewDlg.h"
#include "results/ResultsTreeWidget.h"

namespace {

constexpr int kRecordRole = Qt::UserRole;

// An icon showing `normal`, and `selected` while its item is selected.
QIcon ItemIcon(const QString& normal, const QString& selected) {
  QIcon icon;
  const QPixmap normalPixmap = QIcon(normal).pixmap(16, 16);
  icon.addPixmap(normalPixmap, QIcon::Normal);
  icon.addPixmap(normalPixmap, QIcon::Active);
  icon.addPixmap(QIcon(selected).pixmap(16, 16), QIcon::Selected);
  return icon;
}

// A path as the user's file names are written, on one line.
QString PathText(const std::string& path) {
  const QString name = QFile::decodeName(QByteArray::fromStdString(path));
  return QString::fromStdString(utf8::Visible(name.toStdString()));
}

// A label is code page 932 text; control characters (CR, LF, TAB, ESC, ...)
// are shown as symbols, so that every item stays one line.
QString LabelText(const std::string& label) {
  return QString::fromStdString(utf8::Visible(cp932::LabelToUtf8(label)));
}

}  // namespace

CSokuroJView::CSokuroJView(QWidget* parent) : QWidget(parent) {
  // The item pictures, made once and shared by every item: the document icon
  // for files (also when selected), a question mark for findings and an
  // information mark for the selected finding.
  m_fileIcon = ItemIcon(":/res/icons/doc.svg", ":/res/icons/doc.svg");
  m_findingIcon = ItemIcon(":/res/icons/finding.svg", ":/res/icons/finding-selected.svg");
  setAccessibleName(QStringLiteral("検索結果"));
  auto* tree = new CResultsTreeWidget(this);
  m_tree = tree;
  m_tree->setObjectName(QString::number(kTreeId));
  m_tree->setAccessibleName(QStringLiteral("検索結果"));
  m_tree->setHeaderHidden(true);
  m_tree->setColumnCount(1);
  m_tree->setRootIsDecorated(true);
  m_tree->setIconSize(QSize(16, 16));
  m_tree->setUniformRowHeights(true);  // keeps long trees cheap to lay out
  m_tree->setTextElideMode(Qt::ElideNone);
  setFocusProxy(m_tree);
  // A double click opens the file; the tree also opens or closes the item.
  connect(m_tree, &QTreeWidget::itemDoubleClicked, this, [this] { OnOpenResult(); });
  connect(tree, &CResultsTreeWidget::labelEditRequested, this, [this] { OnShowSelection(); });
  m_flushTimer = new QTimer(this);
  m_flushTimer->setSingleShot(true);
  connect(m_flushTimer, &QTimer::timeout, this, &CSokuroJView::FlushPendingItems);
}

CSokuroJView::~CSokuroJView() {
  qDeleteAll(m_pending);
  for (const QPointer<QWidget>& viewer : m_hitViewers) delete viewer.data();
}

CSokuroJDoc* CSokuroJView::Doc() const { return dynamic_cast<CSokuroJDoc*>(GetDocument()); }

const CResultRecord* CSokuroJView::RecordOf(const QTreeWidgetItem* item) {
  return item ? reinterpret_cast<const CResultRecord*>(item->data(0, kRecordRole).value<quintptr>())
              : nullptr;
}

void CSokuroJView::OnUpdate(CView*, int hint) {
  if (hint == CSokuroJDoc::kHintScanStarted) {
    m_flushTimer->stop();
    qDeleteAll(m_pending);
    m_pending.clear();
    m_tree->clear();
    m_hFileItem = nullptr;
    m_strCurFile.clear();
  } else if (hint == CSokuroJDoc::kHintFileScanned) {
    if (m_strCurFile.empty()) BeginResults();
    else AppendResults();
    if (m_pending.isEmpty()) return;
    if (m_tree->topLevelItemCount() < kImmediateRows) FlushPendingItems();
    else if (!m_flushTimer->isActive()) m_flushTimer->start(FlushInterval(m_tree->topLevelItemCount()));
  }
}

void CSokuroJView::FlushPendingItems() {
  m_flushTimer->stop();
  if (m_pending.isEmpty()) return;
  m_tree->addTopLevelItems(m_pending);
  m_pending.clear();
}

void CSokuroJView::InsertFileItem(CResultList::iterator pos) {
  m_strCurFile = pos->m_strFile;
  auto* item = new QTreeWidgetItem;
  m_pending.append(item);
  item->setText(0, PathText(m_strCurFile));
  item->setIcon(0, m_fileIcon);
  item->setData(0, kRecordRole, QVariant::fromValue(reinterpret_cast<quintptr>(&*pos)));
  m_hFileItem = item;
}

void CSokuroJView::InsertFindingItem(CResultList::iterator pos) {
  auto* item = new QTreeWidgetItem(m_hFileItem);
  item->setText(0, LabelText(pos->m_strLabel));
  item->setIcon(0, m_findingIcon);
  item->setData(0, kRecordRole, QVariant::fromValue(reinterpret_cast<quintptr>(&*pos)));
  // Assistive technology sees the tree's items as a flat list: each finding
  // names its file.
  item->setData(0, Qt::AccessibleDescriptionRole, PathText(pos->m_strFile));
  m_posShown = pos;
}

void CSokuroJView::BeginResults() {
  CSokuroJDoc* doc = Doc();
  if (!doc) return;
  CResultList& results = doc->m_scanResults;
  auto pos = results.begin();
  m_posCursor = m_posShown = pos;
  if (pos == results.end()) return;
  InsertFileItem(pos);
  for (int examined = 0; examined < kPassLimit; ++examined) {
    auto next = std::next(pos);
    if (pos->m_strFile != m_strCurFile) InsertFileItem(pos);
    if (!pos->m_strLabel.empty()) InsertFindingItem(pos);
    if (next == results.end()) return;  // the cursor stays on this record
    m_posCursor = pos = next;
  }
}

void CSokuroJView::AppendResults() {
  CSokuroJDoc* doc = Doc();
  if (!doc) return;
  CResultList& results = doc->m_scanResults;
  auto pos = m_posCursor;
  for (int examined = 0; examined < kPassLimit; ++examined) {
    auto next = std::next(pos);
    const bool shown = pos == m_posShown;
    if (pos->m_strFile != m_strCurFile && !shown) InsertFileItem(pos);
    if (!pos->m_strLabel.empty() && !shown) InsertFindingItem(pos);
    if (next == results.end()) return;
    m_posCursor = pos = next;
  }
}

void CSokuroJView::AddHitViewer(QWidget* viewer) { m_hitViewers.emplace_back(viewer); }

void CSokuroJView::CloseHitViewer(QWidget* viewer) {
  if (!viewer) return;
  viewer->hide();
  for (auto it = m_hitViewers.begin(); it != m_hitViewers.end(); ++it) {
    if (it->data() == viewer) {
      m_hitViewers.erase(it);
      viewer->deleteLater();
      return;
    }
  }
}

void CSokuroJView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  m_tree->setGeometry(0, 0, std::max(event->size().width(), kMinTreeWidth), event->size().height());
}

CScanEngine* CSokuroJView::Engine() const {
  CSokuroJDoc* doc = Doc();
  return doc ? &doc->Engine() : nullptr;
}

const CResultRecord* CSokuroJView::SelectedRecord() const {
  const QList<QTreeWidgetItem*> selected = m_tree->selectedItems();
  return selected.isEmpty() ? nullptr : RecordOf(selected.first());
}

bool CSokuroJView::OnCmdMsg(int id, CCmdUI* ui) {
  if (id != res::kIdOpenWithApp && id != res::kIdShowSelection) return false;
  if (ui)
    ui->Enable(SelectedRecord() != nullptr);
  else if (id == res::kIdOpenWithApp)
    OnOpenResult();
  else
    OnShowSelection();
  return true;
}

void CSokuroJView::OnOpenResult() {
  const CResultRecord* record = SelectedRecord();
  if (!record) return;
  if (m_openInEditor) m_openInEditor(std::string(record->m_strFile));
}

void CSokuroJView::OnShowSelection() {
  const CResultRecord* record = SelectedRecord();
  if (!record) return;
  // The viewer keeps its own copy of the finding: a new scan may empty the
  // results while it is open. It has no parent window; this view owns it.
  auto* viewer = new CHitViewDlg(this, record->m_strFile, record->m_nOffset, record->m_nKind);
  AddHitViewer(viewer);
  viewer->CreateViewer();
}

int CSokuroJView::TreeItemCount() const {
  return m_tree->topLevelItemCount() + static_cast<int>(m_pending.size());
}

void CSokuroJView::SetAllExpanded(bool expanded) {
  FlushPendingItems();
  QTreeWidgetItem* item = m_tree->itemAt(0, 0);
  if (!item) item = m_tree->topLevelItem(0);
  if (!item) return;
  for (int steps = 0; item->parent() && steps < kPassLimit; ++steps) item = item->parent();
  int index = m_tree->indexOfTopLevelItem(item);
  for (int steps = 0; index > 0 && steps < kPassLimit; ++steps) --index;
  for (int done = 0; index < m_tree->topLevelItemCount() && done < kPassLimit; ++index, ++done)
    m_tree->topLevelItem(index)->setExpanded(expanded);
}

void CSokuroJView::ExpandAll() { SetAllExpanded(true); }

void CSokuroJView::CollapseAll() { SetAllExpanded(false); }

void CSokuroJView::RepaintNow() { m_tree->viewport()->repaint(); }

void CSokuroJView::contextMenuEvent(QContextMenuEvent* event) {
  // The items take their states, and the chosen command its route, from the
  // frame (the active view, its document, the application); the command acts
  // on the selected item, not on the one under the mouse.
  if (!m_commandRoute) return;
  const int id = TrackPopupMenu(this, window(), *event, res::ResultsMenu(),
                                QStringLiteral("検索結果のメニュー"),
                                [this](int command) { return m_commandRoute(command, true); });
  if (id) m_commandRoute(id, false);
}
