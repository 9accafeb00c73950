#pragma once
// The main window: the frame of the child windows, with the menu bar, the tool
// bar and the status bar. It remembers its placement, shows the date, the time
// and the path the scans handle last, and owns the one-second timer that keeps
// the idle processing going while the user does nothing.

#include <QMainWindow>
#include <QPointer>
#include <chrono>
#include <functional>
#include <string>
#include <map>
#include <memory>

#include "engine/CmdTarget.h"

class QLabel;
class QMdiArea;
class QMenu;
class QTimer;
class QToolBar;
class CChildFrame;
class CSokuroJApp;
class CSokuroJDoc;

class CMainFrame : public QMainWindow, public CCmdTarget {
  Q_OBJECT
 public:
  static constexpr int kPaneCount = 6;

  explicit CMainFrame(CSokuroJApp& app);
  ~CMainFrame() override;

  // The document template's work: a child window for a new document.
  CChildFrame* AddChildFrame(std::unique_ptr<CSokuroJDoc> doc);
  CChildFrame* ActiveChild() const;
  QList<CChildFrame*> ChildFrames() const;

  // Offers a command to the active view, its document, the child frame, this
  // frame and the application, in that order. See CCmdTarget::OnCmdMsg.
  bool RouteCommand(int id, CCmdUI* ui);
  bool OnCmdMsg(int id, CCmdUI* ui) override;
  // Carries out a command when its route has an enabled handler.
  void Execute(int id);
  QAction* ToolBarAction(int id) const;
  const QList<QMenu*>& Menus(bool child) const { return child ? m_childMenus : m_mainMenus; }

  // The idle-time updates: status bar panes and tool bar button states.
  void OnIdleUpdate();
  // After a slice of the scans: the message pane's path or "end", unless the
  // status bar is hidden.
  void OnPumpUpdate();

  void OnDeleteRegistryAndExit();
  // "取扱説明" (32777): the manual "Sokuro.htm", beside the program or in the
  // installed data folder, in the desktop's web browser.
  void OnManual();
  // Shows `path` in the desktop's application for web pages; when there is
  // none ("ERR 2") or it has no command ("ERR 3"), offers the text editor.
  virtual void OpenWithAssociatedProgram(const std::string& path);
  virtual std::string ExtractProgramPath(const std::string& command);
  // The folder of the running program, ending with '/'; empty when unknown.
  // Tests replace it.
  std::function<QString()> m_programFolder;
  // Writes the placement unless the window is minimized or maximized.
  void SavePlacement();
  // The size of the desktop that windows can use: all screens together.
  static QSize AvailableDesktopSize();

  QMdiArea* MdiArea() const { return m_pMdiArea; }
  QToolBar* ToolBar() const { return m_pToolBar; }
  QLabel* Pane(int index) const { return m_panes[index]; }
  QTimer* StatusTimer() const { return m_pStatusTimer; }

 protected:
  void closeEvent(QCloseEvent* event) override;
  // The prompt of a disabled menu item, which QMenu does not show.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void CreateActions();
  void CreateMenus();
  void CreateToolBar();
  void CreateStatusBar();
  void ShowMenuFor(bool childActive);
  void UpdateActionStates(const QList<QAction*>& actions);
  void UpdateStatusPanes();
  void UpdateMessagePane();
  void UpdateListingMessage();
  void UpdateLockPanes();
  void WidenMessagePane(bool wide);
  void UpdateWindowList();
  void CascadeWindows();
  void TileHorizontally();
  void ArrangeIcons();

  CSokuroJApp& m_app;
  QMdiArea* m_pMdiArea = nullptr;
  QToolBar* m_pToolBar = nullptr;
  QTimer* m_pStatusTimer = nullptr;
  QLabel* m_panes[kPaneCount] = {};
  std::map<int, QAction*> m_toolBarActions;
  QList<QMenu*> m_mainMenus;
  QList<QMenu*> m_childMenus;
  bool m_bChildMenusShown = false;
  QMenu* m_pWindowMenu = nullptr;   // the child menus' "ウィンドウ" pop-up
  QList<QAction*> m_windowList;     // its list of child windows
  
  int m_nOpenMenus = 0;
  bool m_bPromptShown = false;  // a menu or tool bar prompt covers pane 0

  std::int32_t m_bShowingFile = 0;
  bool m_bShowingListing = false;  // pane 0 names a folder being listed for the tree
  std::chrono::steady_clock::time_point m_endShownAt;  // when pane 0 last showed "end"
  const std::int32_t m_nDatePane = 4;
  const std::int32_t m_nTimePane = 5;
};
