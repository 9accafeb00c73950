#pragma once
// Identifiers of the program's resources: commands, menus, dialogs, panes and
// pictures. Commands are offered to the active view, its document, the child
// frame, the main frame and the application, in that order.

namespace res {

// Pictures and menus.
constexpr int kIdrMainFrame = 128;  // main menu (no child window), tool bar, accelerators, app icon
constexpr int kIdrPakopaType = 129;  // menu while a child window is active, document icon

constexpr int kIdrResultsMenu = 105;  // the results view's context menu
constexpr int kIdrFolderMenu = 106;  // the folder view's context menu

// Dialogs.
constexpr int kIddAboutBox = 100;
constexpr int kIddFileView = 130;  // the folder view's form

// Commands of the framework.
constexpr int kIdFileNew = 57600;
constexpr int kIdFileOpen = 57601;
constexpr int kIdFileSave = 57603;
constexpr int kIdEditCopy = 57634;
constexpr int kIdEditCut = 57635;
constexpr int kIdEditPaste = 57637;
constexpr int kIdEditUndo = 57643;
constexpr int kIdWindowArrange = 57649;
constexpr int kIdWindowCascade = 57650;
constexpr int kIdWindowTile = 57651;
constexpr int kIdAppAbout = 57664;
constexpr int kIdAppExit = 57665;
constexpr int kIdNextPane = 57680;
constexpr int kIdPrevPane = 57681;
constexpr int kIdViewToolBar = 59392;
constexpr int kIdViewStatusBar = 59393;

// Commands of the program.
constexpr int kIdCancelEsc = 32768;
constexpr int kIdGotoFolder = 32771;
constexpr int kIdOpenWithApp = 32774;
constexpr int kIdShowSelection = 32776;
constexpr int kIdManual = 32777;
constexpr int kIdDeleteRegistryExit = 32779;
constexpr int kIdOptions = 32780;
constexpr int kIdEditPasteAlt = 32781;
constexpr int kIdExpand = 32783;
constexpr int kIdCollapse = 32784;
constexpr int kIdExpandAll = 32787;
constexpr int kIdCollapseAll = 32788;

// Status bar indicators.
constexpr int kIdIndicatorKana = 59142;
constexpr int kIdIndicatorCaps = 59137;
constexpr int kIdIndicatorNum = 59138;
constexpr int kIdIndicatorDate = 103;
constexpr int kIdIndicatorTime = 104;

// The status bar's timer.
constexpr int kIdStatusTimer = 4096;
constexpr int kStatusTimerMs = 1000;

}  // namespace res
