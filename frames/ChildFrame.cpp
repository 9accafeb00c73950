#include "frames/ChildFrame.h"

#include <QApplication>
#include <QCloseEvent>
#include <QIcon>
#include <QMdiArea>
#include <QSplitter>
#include <QTimer>
#include <algorithm>

#include "app/SokuroJApp.h"
#include "engine/SokuroJDoc.h"
#include "frames/ChildFrameStyle.h"
#include "frames/ColumnSplitter.h"
#include "frames/MainFrame.h"
#include "folders/FvFile.h"
#include "platform/ShownPath.h"
#include "results/SokuroJView.h"
#include "res/Resource.h"
#include "settings/Settings.h"

namespace {
constexpr int kFirstPaneId = 59648;  // the framework's identifier of a splitter's first pane
}

CChildFrame::CChildFrame(CSokuroJApp& app, std::unique_ptr<CSokuroJDoc> doc, QWidget* parent)
    : QMdiSubWindow(parent), m_app(app), m_pDoc(std::move(doc)) {
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowIcon(QIcon(":/res/icons/doc.svg"));
  auto* style = new CChildFrameStyle;
  style->setParent(this);
  setStyle(style);

  m_pSplitter = new CColumnSplitter(this);
  m_pSplitter->setObjectName(QString::number(kFirstPaneId));
  m_pSplitter->setChildrenCollapsible(true);
  m_pSplitter->setAccessibleName(QStringLiteral("フォルダーと検索結果"));
  // The results view is made first, so it stands first among the document's
  // views and is told of changes first; the folder view goes to the left.
  auto* results = new CSokuroJView;
  results->m_openInEditor = [this](const std::string& path) { m_app.OpenInEditor(path); };
  // The results view's menu takes its states and routes its commands through
  // the main frame, as the menu bar does.
  results->m_commandRoute = [this](int id, bool query) {
    CMainFrame* frame = m_app.MainFrame();
    if (!frame) return false;
    if (!query) {
      frame->Execute(id);
      return true;
    }
    CCmdUI ui(id);
    return frame->RouteCommand(id, &ui) && ui.m_bEnabled;
  };
  auto* folders = new FvFile(m_app);
  m_pFileView = folders;
  m_pDoc->AddView(results);
  m_pDoc->AddView(folders);
  m_pSplitter->addWidget(folders);
  m_pSplitter->addWidget(results);
  folders->setMinimumWidth(kMinColumnWidth);
  for (int i = 0; i < m_pSplitter->count(); ++i)
    m_pSplitter->handle(i)->setAccessibleName(QStringLiteral("列の境界"));
  m_pSplitter->setStretchFactor(0, 0);
  m_pSplitter->setStretchFactor(1, 1);
  // The stored width, at least the minimum, and never so wide that the
  // results column would vanish: the right column gives way first when the
  // left one is too wide for the window, and a width near int's limit made the
  // splitter's arithmetic overflow and leave the window blank.
  const int window = m_app.MainFrame() ? m_app.MainFrame()->width()
                                       : CMainFrame::AvailableDesktopSize().width();
  const int width = std::clamp(m_app.Settings().ReadInt(CSettings::kCView, CSettings::kSpW,
                                                        CSettings::kSpWDefault),
                               CSettings::kMinSplitterWidth,
                               std::max(CSettings::kMinSplitterWidth, window - kResultsRoom));
  m_pSplitter->setSizes({width, 1000});
  setWidget(m_pSplitter);

  m_pDoc->SetTitleListener([this] { UpdateCaption(); });
  UpdateCaption();

  // The active view follows the focus among the two columns. Focus that Qt
  // passes on by itself — from a widget that was hidden (another window shown
  // maximized over this one, the windows rearranged), or into this window
  // before it is the active one (another window closing) — is not the user's
  // choice: the active view stays, and gets the focus back once this window
  // is the active one.
  connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
    if (!now || !isAncestorOf(now)) return;
    const bool passedOn = (old && !old->isVisible()) || (mdiArea() && mdiArea()->activeSubWindow() != this);
    if (passedOn) {
      QTimer::singleShot(0, this, [this] {
        if (mdiArea() && mdiArea()->activeSubWindow() == this) FocusActiveView();
      });
      return;
    }
    for (int i = 0; i < m_pSplitter->count(); ++i) {
      QWidget* pane = m_pSplitter->widget(i);
      if (now == pane || pane->isAncestorOf(now)) m_nActivePane = i;
    }
  });
}

void CChildFrame::InitialUpdateFrame() { m_pFileView->OnInitialUpdate(); }

CChildFrame::~CChildFrame() {
  if (!m_bDestroyed && m_pDoc) m_pDoc->OnCloseDocument();
}

QWidget* CChildFrame::ActiveView() const { return m_pSplitter->widget(m_nActivePane); }

void CChildFrame::FocusActiveView() {
  QWidget* view = ActiveView();
  QWidget* focus = QApplication::focusWidget();
  if (view->isVisible() && (!focus || (focus != view && !view->isAncestorOf(focus))))
    view->setFocus(Qt::OtherFocusReason);
}

CCmdTarget* CChildFrame::ActiveViewTarget() const {
  return dynamic_cast<CCmdTarget*>(ActiveView());
}

void CChildFrame::UpdateCaption() {
  // The title is the folder being scanned, or a document file's name.
  const QString title = QString::fromStdString(ShownPath(m_pDoc->GetTitle()));
  setWindowTitle(title);
  setAccessibleName(title.isEmpty() ? QStringLiteral("Pakopa") : title);
}

void CChildFrame::FocusPane(int step) {
  const int count = m_pSplitter->count();
  int pane = m_nActivePane;
  for (int tries = 0; tries < count; ++tries) {
    pane = (pane + step + count) % count;
    QWidget* w = m_pSplitter->widget(pane);
    if (w->isVisible() && w->width() > 0) {
      w->setFocus(Qt::OtherFocusReason);
      m_nActivePane = pane;
      return;
    }
  }
}

bool CChildFrame::OnCmdMsg(int id, CCmdUI* ui) {
  if (id != res::kIdNextPane && id != res::kIdPrevPane) return false;
  if (!ui) FocusPane(id == res::kIdNextPane ? 1 : -1);
  return true;
}

void CChildFrame::closeEvent(QCloseEvent* event) {
  if (!m_bDestroyed) {
    m_bDestroyed = true;
    m_app.Settings().WriteInt(CSettings::kCView, CSettings::kSpW,
                              m_pSplitter->sizes().value(0));
    m_pFileView->OnDestroy();
    m_pDoc->OnCloseDocument();
  }
  QMdiSubWindow::closeEvent(event);
}
