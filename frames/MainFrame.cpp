#include "frames/MainFrame.h"

#include <QAction>
#include <QCloseEvent>
#include <QFile>
#include <QCoreApplication>
#include <QFileInfo>
#include <QIcon>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QMessageBox>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QSplitter>
#include <QSizeGrip>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <algorithm>
#include <chrono>
#include <ctime>

#include "app/SokuroJApp.h"
#include "desktop/DefaultApplication.h"
#include "desktop/ExecLine.h"
#include "desktop/ProgramLauncher.h"
#include "desktop/TextEditor.h"
#include "desktop/KeyLocks.h"
#include "engine/SokuroJDoc.h"
#include "frames/ChildFrame.h"
#include "frames/OptionsDlg.h"
#include "platform/ShownPath.h"
#include "res/Resource.h"
#include "res/Resources.h"
#include "settings/Settings.h"

namespace {

constexpr const char* kCaption = "Sokuro";
constexpr const char* kIdleMessage = "レディ";
// How long a folder's listing for the tree is outstanding before the message
// pane names it.
constexpr std::chrono::milliseconds kListingShownAfter{500};
// How long "end" shows before a listing may be named instead.
constexpr std::chrono::seconds kEndShownFor{3};
// Closes the active child window.
const QKeySequence kCloseChildKey(Qt::CTRL | Qt::Key_F4);

QString Prompt(int id) {
  const QString s = QString::fromUtf8(res::CommandString(id));
  return s.section('\n', 0, 0);
}

QString ToolTip(int id) {
  const QString s = QString::fromUtf8(res::CommandString(id));
  return s.contains('\n') ? s.section('\n', 1) : QString();
}

int CommandOf(const QAction* action) { return action->property("commandId").toInt(); }

QString FormatNow(const char* format) {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[64];
  std::strftime(text, sizeof text, format, &local);
  return QString::fromLocal8Bit(text);
}

}  // namespace

CMainFrame::CMainFrame(CSokuroJApp& app) : m_app(app) {
  setObjectName(QString::number(res::kIdrMainFrame));
  setWindowTitle(kCaption);
  setWindowIcon(QIcon(":/res/icons/app.svg"));
  setAttribute(Qt::WA_DeleteOnClose, false);
  m_programFolder = [] {
    const QString dir = QCoreApplication::applicationDirPath();
    return dir.isEmpty() ? dir : dir + '/';
  };

  // The placement is used as stored, even off the screen; only a size beyond
  // the desktop is cut to it: a window larger than every screen cannot be
  // used, and its drawing alone would take gigabytes. What is saved at the end
  // is the window's real size.
  CSettings& settings = m_app.Settings();
  move(settings.ReadInt(CSettings::kCView, CSettings::kCVx, CSettings::kCVxDefault),
       settings.ReadInt(CSettings::kCView, CSettings::kCVy, CSettings::kCVyDefault));
  const QSize desktop = AvailableDesktopSize();
  resize(std::min(settings.ReadInt(CSettings::kCView, CSettings::kCVw, CSettings::kCVwDefault),
                  desktop.width()),
         std::min(settings.ReadInt(CSettings::kCView, CSettings::kCVh, CSettings::kCVhDefault),
                  desktop.height()));

  m_pMdiArea = new QMdiArea(this);
  m_pMdiArea->setAccessibleName("ウィンドウ");
  setCentralWidget(m_pMdiArea);
  connect(m_pMdiArea, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* w) {
    ShowMenuFor(w != nullptr);
    UpdateWindowList();
    // A window made active (also when the active one closes) is active with
    // its active view, not only half: the focus goes there.
    if (auto* child = qobject_cast<CChildFrame*>(w)) child->FocusActiveView();
  });

  CreateActions();
  CreateMenus();
  CreateToolBar();
  CreateStatusBar();
  ShowMenuFor(false);
}

CMainFrame::~CMainFrame() {
  // Child windows going away with the frame must not switch its menus.
  disconnect(m_pMdiArea, nullptr, this, nullptr);
}

void CMainFrame::CreateActions() {
  // The accelerators act anywhere in the window. A command is carried out only
  // when its route has an enabled handler, so the keys of commands that
  // nothing handles do nothing.
  for (const res::Accelerator& a : res::Accelerators()) {
    auto* action = new QAction(this);
    action->setShortcut(QKeySequence(QString::fromUtf8(a.keys)));
    action->setShortcutContext(Qt::WindowShortcut);
    action->setProperty("commandId", a.id);
    const int id = a.id;
    connect(action, &QAction::triggered, this, [this, id] { Execute(id); });
    addAction(action);
  }
  // Ctrl+F4 closes the active child window, the key every multiple-window
  // program of this kind has for it; with none open it does nothing.
  auto* closeChild = new QAction(this);
  closeChild->setShortcut(kCloseChildKey);
  closeChild->setShortcutContext(Qt::WindowShortcut);
  connect(closeChild, &QAction::triggered, m_pMdiArea, &QMdiArea::closeActiveSubWindow);
  addAction(closeChild);
}

void CMainFrame::Execute(int id) {
  CCmdUI ui(id);
  if (RouteCommand(id, &ui) && ui.m_bEnabled) RouteCommand(id, nullptr);
}

QAction* CMainFrame::ToolBarAction(int id) const {
  auto it = m_toolBarActions.find(id);
  return it == m_toolBarActions.end() ? nullptr : it->second;
}

namespace {

QAction* MakeCommandAction(QObject* parent, int id, const QString& text) {
  auto* action = new QAction(text, parent);
  action->setProperty("commandId", id);
  action->setStatusTip(Prompt(id));
  if (id == res::kIdViewToolBar || id == res::kIdViewStatusBar) action->setCheckable(true);
  return action;
}

}  // namespace

void CMainFrame::CreateMenus() {
  auto build = [this](const std::vector<res::MenuPopup>& layout, QList<QMenu*>& menus) {
    for (const res::MenuPopup& popup : layout) {
      auto* menu = new QMenu(QString::fromUtf8(popup.title), this);
      for (const res::MenuItem& item : popup.items) {
        if (item.id == 0) {
          menu->addSeparator();
          continue;
        }
        QAction* action = MakeCommandAction(menu, item.id, QString::fromUtf8(item.text));
        const int id = item.id;
        connect(action, &QAction::triggered, this, [this, id] { Execute(id); });
        menu->addAction(action);
      }
      // The items' states are asked for just before the menu opens.
      connect(menu, &QMenu::aboutToShow, this, [this, menu] {
        UpdateActionStates(menu->actions());
        WidenMessagePane(true);
      });
      if (std::any_of(popup.items.begin(), popup.items.end(),
                      [](const res::MenuItem& item) { return item.id == res::kIdWindowCascade; }))
        m_pWindowMenu = menu;
      connect(menu, &QMenu::aboutToHide, this, [this] {
        WidenMessagePane(false);
        if (m_bPromptShown) statusBar()->clearMessage();
      });
      menu->installEventFilter(this);
      menus.append(menu);
    }
  };
  build(res::MainMenu(), m_mainMenus);
  build(res::ChildMenu(), m_childMenus);
}

void CMainFrame::ShowMenuFor(bool childActive) {
  if (childActive == m_bChildMenusShown && !menuBar()->actions().isEmpty()) return;
  m_bChildMenusShown = childActive;
  menuBar()->clear();
  for (QMenu* menu : childActive ? m_childMenus : m_mainMenus) menuBar()->addMenu(menu);
}

void CMainFrame::CreateToolBar() {
  m_pToolBar = new QToolBar(QStringLiteral("ﾂｰﾙ ﾊﾞｰ"), this);
  m_pToolBar->setObjectName(QString::number(res::kIdViewToolBar));
  m_pToolBar->setIconSize(QSize(16, 15));
  m_pToolBar->setAllowedAreas(Qt::AllToolBarAreas);
  m_pToolBar->setMovable(true);
  for (int id : res::ToolBarButtons()) {
    if (id == 0) {
      m_pToolBar->addSeparator();
      continue;
    }
    QAction* action = MakeCommandAction(m_pToolBar, id, Prompt(id));
    action->setIcon(QIcon(QString::fromUtf8(res::ToolBarImage(id))));
    action->setToolTip(ToolTip(id));
    connect(action, &QAction::triggered, this, [this, id] { Execute(id); });
    m_pToolBar->addAction(action);
    m_toolBarActions.emplace(id, action);
  }
  addToolBar(Qt::TopToolBarArea, m_pToolBar);
  // The button that shows the buttons that do not fit has no text of its own.
  if (auto* more = m_pToolBar->findChild<QToolButton*>("qt_toolbar_ext_button"))
    more->setAccessibleName(QStringLiteral("その他のボタン"));
}

void CMainFrame::CreateStatusBar() {
  QStatusBar* bar = statusBar();
  bar->setObjectName(QString::number(res::kIdViewStatusBar));
  // No accessible name: the bar reports its message (menu prompts) itself.
  const char* texts[kPaneCount] = {kIdleMessage, "ｶﾅ", "CAP", "NUM", "Date", "Time"};
  const char* descriptions[kPaneCount] = {"メッセージ", "カナ ロック", "Caps Lock", "Num Lock",
                                          "日付", "時刻"};
  for (int i = 0; i < kPaneCount; ++i) {
    auto* pane = new QLabel(QString::fromUtf8(texts[i]), bar);
    pane->setAccessibleDescription(QString::fromUtf8(descriptions[i]));
    if (i == 0) {
      // A long path must not widen the window.
      pane->setMinimumWidth(1);
      pane->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
      bar->addWidget(pane, 1);
    } else {
      pane->setFrameStyle(QFrame::Panel | QFrame::Sunken);
      pane->setMinimumWidth(pane->sizeHint().width());
      bar->addPermanentWidget(pane);
    }
    m_panes[i] = pane;
  }
  // File names in the message pane switch between Latin and Japanese fonts,
  // whose lines differ in height. One fixed height, that of the taller, keeps
  // the bar — and with it the layout of the whole window — from changing with
  // every file the scans handle.
  QLabel probe(QStringLiteral("漢字ｶﾅ Agj"), bar);
  probe.setFrameStyle(QFrame::Panel | QFrame::Sunken);
  const int height = std::max(probe.sizeHint().height(), m_panes[1]->sizeHint().height());
  for (QLabel* pane : m_panes) pane->setFixedHeight(height);
  if (auto* grip = bar->findChild<QSizeGrip*>()) grip->setAccessibleName(QStringLiteral("サイズ変更"));
  // The lock indicators are blank until the display says a lock is on.
  for (int i = 1; i <= 3; ++i) m_panes[i]->clear();

  // When a prompt of a menu item or button ends, pane 0 shows the idle text,
  // not what it showed before (the last path or "end"); the next path of a
  // running scan replaces it.
  connect(bar, &QStatusBar::messageChanged, this, [this](const QString& message) {
    if (message.isEmpty() && m_bPromptShown) m_panes[0]->setText(QString::fromUtf8(kIdleMessage));
    m_bPromptShown = !message.isEmpty();
  });

  // Each tick is input for the idle processing: a new period starts once a
  // second, so the clock moves while nobody touches anything. (Scans do not
  // wait for it: the idle driver goes on by itself while they have work.)
  m_pStatusTimer = new QTimer(bar);
  m_pStatusTimer->setObjectName(QString::number(res::kIdStatusTimer));
  m_pStatusTimer->setInterval(res::kStatusTimerMs);
  connect(m_pStatusTimer, &QTimer::timeout, this, [this] { m_app.IdleDriver().Kick(); });
  m_pStatusTimer->start();
}

void CMainFrame::WidenMessagePane(bool wide) {
  m_nOpenMenus = std::max(0, m_nOpenMenus + (wide ? 1 : -1));
  // The message pane covers the whole bar while a menu is open, so that long
  // prompts can be read; the other panes come back when the last menu closes.
  const bool hide = m_nOpenMenus > 0;
  for (int i = 1; i < kPaneCount; ++i) m_panes[i]->setVisible(!hide);
}

void CMainFrame::UpdateActionStates(const QList<QAction*>& actions) {
  for (QAction* action : actions) {
    const int id = CommandOf(action);
    if (id == 0) continue;
    CCmdUI ui(id);
    const bool handled = RouteCommand(id, &ui);
    action->setEnabled(handled && ui.m_bEnabled);
    if (ui.m_bCheckable) action->setChecked(ui.m_bChecked);
  }
}

void CMainFrame::OnIdleUpdate() {
  UpdateActionStates(m_pToolBar->actions());
  // The menu items too, so that assistive technology reads their states
  // without opening the menus.
  for (QMenu* menu : m_bChildMenusShown ? m_childMenus : m_mainMenus)
    UpdateActionStates(menu->actions());
  // A hidden status bar is not updated at all: the clock stands still.
  if (statusBar()->isVisible()) UpdateStatusPanes();
}

void CMainFrame::UpdateStatusPanes() {
  auto setSized = [](QLabel* pane, const QString& text) {
    pane->setText(text);
    const int margins = pane->contentsMargins().left() + pane->contentsMargins().right() +
                        2 * pane->frameWidth() + 2 * pane->margin();
    pane->setFixedWidth(pane->fontMetrics().horizontalAdvance(text) + margins + 4);
  };
  setSized(m_panes[m_nDatePane], FormatNow("%Y/%m/%d"));
  setSized(m_panes[m_nTimePane], FormatNow("%H:%M:%S"));
  UpdateMessagePane();
  UpdateLockPanes();
}

void CMainFrame::OnPumpUpdate() {
  if (statusBar()->isVisible()) UpdateMessagePane();
}

void CMainFrame::UpdateMessagePane() {
  // The path the pump handled last while scans run; "end" once after the last
  // one is done; otherwise whatever pane 0 shows (prompts, the idle text).
  const std::string& current = m_app.m_strCurrentFile;
  if (!current.empty()) {
    m_panes[0]->setText(QString::fromStdString(ShownPath(current)));
    m_bShowingFile = -1;
  } else if (m_bShowingFile) {
    m_panes[0]->setText("end");
    m_bShowingFile = 0;
    m_endShownAt = std::chrono::steady_clock::now();
  } else {
    UpdateListingMessage();
  }
}

void CMainFrame::UpdateListingMessage() {
  // With no scan to show, a folder of the tree whose listing has not come
  // for a while (a slow share, or one whose server went away) is named, so
  // that its waiting expand button is explained; the idle text comes back
  // once nothing is being listed any more. Quick listings never show.
  CFolderTree::Clock::time_point since;
  const std::string listing = m_app.FolderTree().OldestListing(&since);
  const auto now = CFolderTree::Clock::now();
  // "end" stays a while first: a share that never answers would otherwise
  // hide it at the next event.
  if (now - m_endShownAt < kEndShownFor) return;
  if (!listing.empty() && now - since >= kListingShownAfter) {
    m_panes[0]->setText(QStringLiteral("フォルダーを読み込み中: ") +
                        QString::fromStdString(ShownPath(listing)));
    m_bShowingListing = true;
  } else if (listing.empty() && m_bShowingListing) {
    m_panes[0]->setText(QString::fromUtf8(kIdleMessage));
    m_bShowingListing = false;
  }
}

void CMainFrame::UpdateLockPanes() {
  const KeyLocks locks = ReadKeyLocks();
  m_panes[2]->setText(locks.known && locks.caps ? "CAP" : "");
  m_panes[3]->setText(locks.known && locks.num ? "NUM" : "");
}

CChildFrame* CMainFrame::AddChildFrame(std::unique_ptr<CSokuroJDoc> doc) {
  auto* child = new CChildFrame(m_app, std::move(doc));
  m_pMdiArea->addSubWindow(child);
  // Each child's own window menu claims Ctrl+F4 for closing it, and a key
  // that several windows claim does nothing at all: the frame's one action
  // (CreateActions) closes the active child instead.
  if (QMenu* menu = child->systemMenu()) {
    for (QAction* action : menu->actions()) {
      QList<QKeySequence> keys = action->shortcuts();
      if (keys.removeAll(kCloseChildKey) > 0) action->setShortcuts(keys);
    }
  }
  connect(child, &QWidget::windowTitleChanged, this, &CMainFrame::UpdateWindowList);
  connect(child, &QObject::destroyed, this, &CMainFrame::UpdateWindowList, Qt::QueuedConnection);
  child->showMaximized();
  // The folder view, the left column, is the active view of a new window.
  child->Splitter()->widget(0)->setFocus(Qt::OtherFocusReason);
  ShowMenuFor(true);
  child->InitialUpdateFrame();
  return child;
}

void CMainFrame::UpdateWindowList() {
  // Below the window menu's commands: a separator, then every child window by
  // its caption, numbered in the order the windows were opened (the first nine
  // with an access key), the active one checked. Kept up to date at once, so
  // that assistive technology reads it without opening the menu.
  if (!m_pWindowMenu) return;
  for (QAction* action : m_windowList) {
    m_pWindowMenu->removeAction(action);
    delete action;
  }
  m_windowList.clear();
  const QList<QMdiSubWindow*> windows = m_pMdiArea->subWindowList(QMdiArea::CreationOrder);
  if (windows.isEmpty()) return;
  m_windowList.append(m_pWindowMenu->addSeparator());
  int number = 0;
  for (QMdiSubWindow* window : windows) {
    ++number;
    QString title = window->windowTitle();
    title.replace('&', QStringLiteral("&&"));
    const QString text = number <= 9 ? QStringLiteral("&%1 %2").arg(number).arg(title)
                                     : QStringLiteral("%1 %2").arg(number).arg(title);
    QAction* action = m_pWindowMenu->addAction(text);
    action->setCheckable(true);
    action->setChecked(window == m_pMdiArea->activeSubWindow());
    action->setStatusTip(QStringLiteral("このウィンドウをアクティブにします"));
    connect(action, &QAction::triggered, this, [this, target = QPointer<QMdiSubWindow>(window)] {
      if (target) m_pMdiArea->setActiveSubWindow(target);
    });
    m_windowList.append(action);
  }
}

CChildFrame* CMainFrame::ActiveChild() const {
  return qobject_cast<CChildFrame*>(m_pMdiArea->activeSubWindow());
}

QList<CChildFrame*> CMainFrame::ChildFrames() const {
  QList<CChildFrame*> frames;
  for (QMdiSubWindow* w : m_pMdiArea->subWindowList(QMdiArea::CreationOrder))
    if (auto* child = qobject_cast<CChildFrame*>(w)) frames.append(child);
  return frames;
}

bool CMainFrame::RouteCommand(int id, CCmdUI* ui) {
  if (CChildFrame* child = ActiveChild()) {
    if (CCmdTarget* view = child->ActiveViewTarget(); view && view->OnCmdMsg(id, ui)) return true;
    if (child->Document().OnCmdMsg(id, ui)) return true;
    if (child->OnCmdMsg(id, ui)) return true;
  }
  if (OnCmdMsg(id, ui)) return true;
  return m_app.OnCmdMsg(id, ui);
}

bool CMainFrame::OnCmdMsg(int id, CCmdUI* ui) {
  switch (id) {
    case res::kIdViewToolBar:
      if (ui) ui->SetCheck(m_pToolBar->isVisible());
      else m_pToolBar->setVisible(!m_pToolBar->isVisible());
      return true;
    case res::kIdViewStatusBar:
      if (ui) ui->SetCheck(statusBar()->isVisible());
      else statusBar()->setVisible(!statusBar()->isVisible());
      return true;
    case res::kIdAppExit:
      if (!ui) close();
      return true;
    case res::kIdDeleteRegistryExit:
      if (!ui) OnDeleteRegistryAndExit();
      return true;
    case res::kIdManual:
      if (!ui) OnManual();
      return true;
    case res::kIdOptions:
      if (!ui) {
        // Modal: the scans pause while it is open.
        COptionsDlg dialog(m_app, this);
        dialog.exec();
      }
      return true;
    case res::kIdFileSave:
      if (!ActiveChild()) return false;
      if (!ui) m_app.SaveDocument(ActiveChild()->Document());
      return true;
    case res::kIdWindowCascade:
    case res::kIdWindowTile:
    case res::kIdWindowArrange:
      if (!ActiveChild()) return false;
      if (!ui) {
        if (id == res::kIdWindowCascade) CascadeWindows();
        else if (id == res::kIdWindowTile) TileHorizontally();
        else ArrangeIcons();
      }
      return true;
    default:
      return false;
  }
}

// The windows one above the other, each as wide as the area.
void CMainFrame::TileHorizontally() {
  QList<QMdiSubWindow*> windows;
  for (QMdiSubWindow* w : m_pMdiArea->subWindowList(QMdiArea::StackingOrder))
    if (!w->isMinimized()) windows.prepend(w);  // the active window first, at the top
  if (windows.isEmpty()) return;
  const QRect area = m_pMdiArea->viewport()->rect();
  const int height = area.height() / static_cast<int>(windows.size());
  for (int i = 0; i < windows.size(); ++i) {
    windows[i]->showNormal();
    windows[i]->setGeometry(0, i * height, area.width(), height);
  }
}

// The windows overlapping, each one title bar lower and further right than the
// one behind it, the active window in front. Each is as large as the area
// allows with the offsets, and never smaller than two thirds of it (the
// offsets start again at the corner when they would leave less): Qt's own
// cascade shrinks windows to their size hints, which leaves only title bars.
void CMainFrame::CascadeWindows() {
  QList<QMdiSubWindow*> windows;
  for (QMdiSubWindow* w : m_pMdiArea->subWindowList(QMdiArea::StackingOrder))
    if (!w->isMinimized()) windows.append(w);  // the active window last, in front
  if (windows.isEmpty()) return;
  const QRect area = m_pMdiArea->viewport()->rect();
  const int step = std::max(windows.front()->style()->pixelMetric(QStyle::PM_TitleBarHeight,
                                                                   nullptr, windows.front()),
                            8);
  const int count = static_cast<int>(windows.size());
  const int width = std::max(area.width() - (count - 1) * step, area.width() * 2 / 3);
  const int height = std::max(area.height() - (count - 1) * step, area.height() * 2 / 3);
  const int places =
      std::max(1, std::min((area.width() - width) / step, (area.height() - height) / step) + 1);
  for (int i = 0; i < count; ++i) {
    QMdiSubWindow* w = windows[i];
    w->showNormal();
    const int offset = (i % places) * step;
    w->setGeometry(offset, offset, width, height);
    w->raise();
  }
  m_pMdiArea->setActiveSubWindow(windows.back());
}

// Minimized windows in a row along the bottom of the area.
void CMainFrame::ArrangeIcons() {
  const QRect area = m_pMdiArea->viewport()->rect();
  int x = 0;
  for (QMdiSubWindow* w : m_pMdiArea->subWindowList(QMdiArea::CreationOrder)) {
    if (!w->isMinimized()) continue;
    const QSize size = w->size();
    w->move(x, area.height() - size.height());
    x += size.width();
  }
}

QSize CMainFrame::AvailableDesktopSize() {
  // Every screen's available area together; with no screen, no limit that
  // matters.
  const QScreen* screen = QGuiApplication::primaryScreen();
  const QRect area = screen ? screen->availableVirtualGeometry() : QRect();
  constexpr int kNoScreen = 1 << 15;  // the largest window size X11 takes
  return area.isEmpty() ? QSize(kNoScreen, kNoScreen) : area.size();
}

void CMainFrame::SavePlacement() {
  if (isMinimized() || isMaximized()) return;
  CSettings& settings = m_app.Settings();
  settings.WriteInt(CSettings::kCView, CSettings::kCVx, x());
  settings.WriteInt(CSettings::kCView, CSettings::kCVy, y());
  settings.WriteInt(CSettings::kCView, CSettings::kCVw, width());
  settings.WriteInt(CSettings::kCView, CSettings::kCVh, height());
}

namespace {

// A Yes/No question with Yes as its default button. Esc and the close button
// answer `escape`: the answer that leaves everything as it is.
QMessageBox::StandardButton AskYesNo(QWidget* owner, QMessageBox::Icon icon, const QString& caption,
                                     const QString& text, QMessageBox::StandardButton escape) {
  QMessageBox box(icon, caption, text, QMessageBox::Yes | QMessageBox::No, owner);
  box.setDefaultButton(QMessageBox::Yes);
  box.setEscapeButton(escape);
  box.exec();
  return box.standardButton(box.clickedButton());
}

}  // namespace

void CMainFrame::OnDeleteRegistryAndExit() {
  // The first question is whether to cancel: only No goes on. Closing either
  // box without an answer cancels.
  if (AskYesNo(this, QMessageBox::Warning, kCaption,
               QStringLiteral("Sokuroの使用しているレジストリーを削除して終了する機能です。"
                              "レジストリーを削除するとSokuroの動作状況が変化します。\n"
                              "この操作を中止しますか？"),
               QMessageBox::Yes) != QMessageBox::No)
    return;
  if (AskYesNo(this, QMessageBox::Question, QStringLiteral("レジストリーを削除"),
               QStringLiteral("レジストリーを削除して終了します。\n\n"
                              "レジストリーを削除すると\n Sokuroの動作状況が変化します。\n\n"
                              "レジストリーを削除して、終了して良いのですね？\n"),
               QMessageBox::No) != QMessageBox::Yes)
    return;
  // What the end would write is written now, then deleted with everything else.
  SavePlacement();
  m_app.ExitInstance(0);
  CSettings& settings = m_app.Settings();
  settings.DeleteSection(CSettings::kCfView);
  settings.DeleteSection(CSettings::kCView);
  settings.DeleteSection(CSettings::kSettings);
  settings.DeleteRoot();
  settings.Sync();
  // No window is closed: their closing would write the settings again.
  m_app.m_exitProcess(0);
}

std::string CMainFrame::ExtractProgramPath(const std::string& command) {
  return ::ExtractProgramPath(command);
}

void CMainFrame::OpenWithAssociatedProgram(const std::string& path) {
  // Always the application for web pages, whatever the file is; not that of
  // text/plain, which a page's source would open in.
  const auto browser =
      DefaultApplicationFor(QStringLiteral("text/html"), ExecCheck::kAny, ParentTypes::kNotAsked);
  QString question;
  if (!browser)
    question = QStringLiteral("実行ファイル検索に失敗しました。ERR 2\nメモ帳で開きますか？");
  else if (browser->exec.empty() || ExtractProgramPath(browser->exec).empty())
    question = QStringLiteral("実行ファイル検索に失敗しました。ERR 3\nメモ帳で開きますか？");
  if (question.isEmpty()) {
    StartDesktopEntry(*browser, path);  // a browser that cannot start is not reported
    return;
  }
  if (QMessageBox::critical(this, kCaption, question, QMessageBox::Yes | QMessageBox::No) ==
      QMessageBox::Yes) {
    const QString editor = FindSimpleTextEditor();
    if (!editor.isEmpty()) StartProgram(editor.toStdString(), {path});
  }
}

void CMainFrame::OnManual() {
  const QString folder = m_programFolder ? m_programFolder() : QString();
  if (folder.isEmpty()) {
    QMessageBox::warning(this, kCaption, QStringLiteral("ファイルが見つかりません"),
                         QMessageBox::Yes | QMessageBox::No);
    return;
  }
  // Beside the program (a build tree), else in the installed data folder.
  QString manual = folder + QStringLiteral("Sokuro.htm");
  const QString installed = folder + QStringLiteral("../share/sokuro/Sokuro.htm");
  if (!QFileInfo::exists(manual) && QFileInfo::exists(installed))
    manual = QFileInfo(installed).absoluteFilePath();
  OpenWithAssociatedProgram(QFile::encodeName(manual).toStdString());
}

bool CMainFrame::eventFilter(QObject* watched, QEvent* event) {
  // A disabled item is never the menu's active action, so Qt shows no prompt
  // for it; the items of the system this program comes from showed theirs.
  // After the menu's own handling, which may clear the message.
  auto* menu = qobject_cast<QMenu*>(watched);
  if (menu && event->type() == QEvent::MouseMove) {
    QAction* action = menu->actionAt(static_cast<QMouseEvent*>(event)->position().toPoint());
    if (action && !action->isEnabled() && !action->isSeparator()) {
      const QString prompt = action->statusTip();
      QMetaObject::invokeMethod(
          this, [this, menu, prompt] { if (menu->isVisible()) statusBar()->showMessage(prompt); },
          Qt::QueuedConnection);
    }
  }
  return QMainWindow::eventFilter(watched, event);
}

void CMainFrame::closeEvent(QCloseEvent* event) {
  // The child windows close first and write what they keep.
  m_pMdiArea->closeAllSubWindows();
  if (!m_pMdiArea->subWindowList().isEmpty()) {
    event->ignore();
    return;
  }
  SavePlacement();
  event->accept();
}
