/*
 * Shows the document's result list as a tree and opens the selected record in a hit viewer or the
 * editor. Each file-scanned hint runs one bounded pass over the list: BeginResults while
 * m_strCurFile is empty, AppendResults from m_posCursor afterwards. The passes only append rows to
 * the model; FlushPendingItems makes them visible, at once or when the timer fires. Rows point at
 * the document's records, so OnUpdate and OnDetach empty the model when a scan starts or the view
 * is detached.
 */
#include "results/SokuroJView.h"

#include <QContextMenuEvent>
#include <QItemSelectionModel>
#include <QResizeEvent>
#include <QTimer>

#include "engine/SokuroJDoc.h"
#include "res/Resource.h"
#include "res/PopupMenu.h"
#include "res/Resources.h"
#include "res/TreeLineStyle.h"
#include "results/HitViewDlg.h"
#include "results/ResultsModel.h"
#include "results/ResultsTreeView.h"

CSokuroJView::CSokuroJView(QWidget* parent) : QWidget(parent) {
  setAccessibleName(QStringLiteral("検索結果"));
  m_model = new CResultsModel(this);
  m_tree = new CResultsTreeView(this);
  m_tree->setObjectName(QString::number(kTreeId));
  m_tree->setAccessibleName(QStringLiteral("検索結果"));
  m_tree->setHeaderHidden(true);
  m_tree->setRootIsDecorated(true);
  // Lines between the items and at the root, with +/- buttons.
  auto* lines = new CTreeLineStyle;
  // setStyle does not take ownership; as a child of the tree the style is deleted with it.
  lines->setParent(m_tree);
  m_tree->setStyle(lines);
  m_tree->setIconSize(QSize(16, 16));
  m_tree->setUniformRowHeights(true);  // keeps long trees cheap to lay out
  m_tree->setTextElideMode(Qt::ElideNone);
  m_tree->setModel(m_model);
  setFocusProxy(m_tree);
  // A double click opens the file; the tree also opens or closes the item.
  connect(m_tree, &QTreeView::doubleClicked, this, [this] { OnOpenResult(); });
  connect(m_tree, &CResultsTreeView::labelEditRequested, this, [this] { OnShowSelection(); });
  m_flushTimer = new QTimer(this);
  m_flushTimer->setSingleShot(true);
  connect(m_flushTimer, &QTimer::timeout, this, &CSokuroJView::FlushPendingItems);
}

CSokuroJView::~CSokuroJView() {
  // A viewer already destroyed elsewhere leaves a null QPointer, and deleting null does nothing.
  for (const QPointer<QWidget>& viewer : m_hitViewers) delete viewer.data();
}

CSokuroJDoc* CSokuroJView::Doc() const { return dynamic_cast<CSokuroJDoc*>(GetDocument()); }

QTreeView* CSokuroJView::Tree() const { return m_tree; }

const CResultRecord* CSokuroJView::RecordOf(const QModelIndex& index) {
  return CResultsModel::RecordOf(index);
}

void CSokuroJView::OnUpdate(CView*, int hint) {
  if (hint == CSokuroJDoc::kHintScanStarted) {
    m_flushTimer->stop();
    m_model->Clear();
    // The empty path sends the next file-scanned hint to BeginResults, which sets both list
    // positions anew; the old ones belong to the previous results.
    m_strCurFile.clear();
  } else if (hint == CSokuroJDoc::kHintFileScanned) {
    if (m_strCurFile.empty()) BeginResults();
    else AppendResults();
    if (!m_model->HasPending()) return;
    // A short tree is updated at once. Later the timer gathers rows, and a running timer is not
    // restarted, so a steady stream of hints cannot keep putting the flush off.
    if (m_model->ShownFileCount() < kImmediateRows) FlushPendingItems();
    else if (!m_flushTimer->isActive()) m_flushTimer->start(FlushInterval(m_model->ShownFileCount()));
  }
}

void CSokuroJView::OnDetach() {
  m_flushTimer->stop();
  m_model->Clear();
  m_strCurFile.clear();
}

void CSokuroJView::FlushPendingItems() {
  m_flushTimer->stop();
  m_model->Flush();
}

void CSokuroJView::InsertFileItem(CResultList::iterator pos) {
  m_strCurFile = pos->m_strFile;
  m_model->AppendFile(*pos);
}

void CSokuroJView::InsertFindingItem(CResultList::iterator pos) {
  m_model->AppendFinding(*pos);
  m_posShown = pos;
}

void CSokuroJView::BeginResults() {
  CSokuroJDoc* doc = Doc();
  if (!doc) return;
  CResultList& results = doc->m_scanResults;
  auto pos = results.begin();
  m_posCursor = m_posShown = pos;
  // m_strCurFile is still empty here, so the next hint comes back to this method and AppendResults
  // never starts from the end iterator.
  if (pos == results.end()) return;
  InsertFileItem(pos);
  for (int examined = 0; examined < kPassLimit; ++examined) {
    auto next = std::next(pos);
    if (pos->m_strFile != m_strCurFile) InsertFileItem(pos);
    // A record without a label adds no finding row, only its file's. Records (a, ""), (a, "x"),
    // (b, "y") give file a with x and file b with y.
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
    // The cursor may rest on the last record of the previous pass. If that was a finding,
    // m_posShown equals it and it is not added twice; if it had no label, its path already equals
    // m_strCurFile and both tests below skip it.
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
      // Deletion waits for the event loop, so a viewer may ask for its own closing from one of its
      // handlers and still return from it.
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
  const QModelIndexList selected = m_tree->selectionModel()->selectedIndexes();
  return selected.isEmpty() ? nullptr : RecordOf(selected.first());
}

bool CSokuroJView::OnCmdMsg(int id, CCmdUI* ui) {
  if (id != res::kIdOpenWithApp && id != res::kIdShowSelection) return false;
  // With a CCmdUI the call only sets the command's state; without one it runs the command. Either
  // way the command counts as handled, even when nothing is selected.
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
  // Listed before it is shown, so that CloseHitViewer can already find it while CreateViewer runs.
  AddHitViewer(viewer);
  viewer->CreateViewer();
}

int CSokuroJView::TreeItemCount() const { return m_model->FileCount(); }

void CSokuroJView::SetAllExpanded(bool expanded) {
  // Pending rows are announced first, since only announced rows have an index that can be
  // expanded.
  FlushPendingItems();
  // From the file item at the top of the pane, back to the first one, then
  // forward, at most kPassLimit file items each way.
  QModelIndex item = m_tree->indexAt(QPoint(0, 0));
  if (!item.isValid()) item = m_model->index(0, 0);
  if (!item.isValid()) return;
  for (int steps = 0; item.parent().isValid() && steps < kPassLimit; ++steps) item = item.parent();
  int row = item.row();
  for (int steps = 0; row > 0 && steps < kPassLimit; ++steps) --row;
  m_tree->SetFileRowsExpanded(row, std::min(kPassLimit, m_model->ShownFileCount() - row), expanded);
}

void CSokuroJView::ExpandAll() { SetAllExpanded(true); }

void CSokuroJView::CollapseAll() { SetAllExpanded(false); }

void CSokuroJView::RepaintNow() { m_tree->viewport()->repaint(); }

void CSokuroJView::contextMenuEvent(QContextMenuEvent* event) {
  // The items take their states, and the chosen command its route, from the
  // frame (the active view, its document, the application); the command acts
  // on the selected item, not on the one under the mouse.
  if (!m_commandRoute) return;
  // The route is called with true to ask for an item's state and with false to carry out the
  // chosen command; an id of 0 runs nothing.
  const int id = TrackPopupMenu(this, window(), *event, res::ResultsMenu(),
                                QStringLiteral("検索結果のメニュー"),
                                [this](int command) { return m_commandRoute(command, true); });
  if (id) m_commandRoute(id, false);
}
