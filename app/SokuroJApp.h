#pragma once
// The application object: the scan engine with the program's settings, the
// idle processing that drives the scans, and the commands that concern all
// windows. There is one, created in main() after the QApplication.

#include <QString>
#include <QStringList>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/IdleDriver.h"
#include "app/RecentFileList.h"
#include "engine/CmdTarget.h"
#include "engine/FolderTree.h"
#include "engine/ScanEngine.h"

class CChildFrame;
class CMainFrame;
class CSettings;
class QSocketNotifier;
class QTranslator;
class CSokuroJDoc;

class CSokuroJApp : public CScanEngine, public CCmdTarget {
 public:
  // The user's settings store, or another one (tests).
  CSokuroJApp();
  explicit CSokuroJApp(std::unique_ptr<CSettings> settings);
  ~CSokuroJApp() override;

  static CSokuroJApp* Get() { return s_pApp; }

  // Start-up, in order: locale, settings store, recent files, main frame, the
  // command line (no argument: a new window; a folder: a new window scanning
  // it; a document file: that document), the main window shown, the settings
  // loaded, idle processing started. The arguments are the bytes the program
  // was given, which name a file whatever its encoding.
  bool InitInstance(const std::vector<std::string>& arguments);
  // Writes the recent-file list; returns the exit code.
  int ExitInstance(int exitCode);
  // Longest time one idle period gives the scans before the event loop has its
  // turn again (the entry being handled when it runs out is finished).
  static constexpr std::chrono::milliseconds kScanSlice{4};

  // One idle call: the framework's processing (the main frame's updates at
  // count 0), a slice of the scans at count 10; more is asked for at every
  // count but 20. While any document's queue holds entries, the idle driver
  // starts the next period as soon as one ends (ScanWorkPending): scanning
  // goes on without waiting for input or the timer, in small bounded steps
  // that give the event loop its turn, so input, painting and the clock are
  // never held up; documents still take turns entry by entry, in the same
  // order, with the same hints. With no scan running, nothing runs between
  // events.
  virtual bool OnIdle(int count);
  // Whether the scans want another idle period: a document can take its next
  // entry, or the last pump call handled one and the end is still to be
  // shown. A scan waiting for the disk wants none: the reader threads wake
  // the idle processing when its data has come (see the constructor).
  bool ScanWorkPending() const;
  // A new scan wakes the idle processing, whatever started it.
  void OnScanStarted() override { m_idle.Wake(); }

  bool OnCmdMsg(int id, CCmdUI* ui) override;
  void OnAppAbout();
  // "全て展開" (32787) and "全て省略" (32788): the file items of every
  // results view of every window opened or closed; both enabled while one
  // of those views holds items.
  void OnExpandAll();
  void OnCollapseAll();
  bool OnUpdateExpandAll() const;
  // A new child window with a new document.
  CChildFrame* OnFileNew();
  void OnFileOpen();
  // Opens a document file in a new child window; refuses a file of another
  // kind with a message naming it. The path as text (file dialogs), or as the
  // file system's bytes, absolute (the command line).
  bool OpenDocumentFile(const QString& path);
  bool OpenDocumentFile(const std::string& bytes);
  void SaveDocument(CSokuroJDoc& doc);

  // Settings loaded at start-up into the lists and the editor choice.
  void LoadSettings();

  // The folder tree that every folder view shows: the root "/", then the
  // Desktop and the home folder.
  virtual void BuildFolderRoots();
  // "Desktop": the desktop folder, only when it exists; "personal": the home
  // folder. Empty otherwise.
  virtual std::string GetShellFolderPath(const std::string& valueName);
  CFolderTree& FolderTree() { return m_folderNodes; }
  // How long a folder view waits for the listings it asks for before it shows
  // their items as being listed and goes on (see FvFile::ListAhead): two
  // frames of the screen, so that on a local disk, where a listing takes
  // well under a millisecond, the tree never shows that state, and input is
  // never held up much longer than a frame on a share.
  static constexpr std::chrono::milliseconds kFolderListingWait{25};
  std::chrono::milliseconds m_folderListingWait = kFolderListingWait;
  // Waits for the listing of `node` until `deadline` at most, then puts the
  // listings that have come into the folder tree (TakeFolderListings).
  void AwaitFolderListing(const CFolderNode& node, std::chrono::steady_clock::time_point deadline);
  // Puts the listings that have come into the folder tree; the folder views
  // of every window are told (OnFoldersListed) once control is back in the
  // event loop.
  void TakeFolderListings();
  // Whether the folder views have yet to hear of listings taken.
  bool FolderNoticeDue() const { return m_bFolderNoticeDue; }
  // The folder named on the command line, handed once to the first folder
  // view, which selects and scans it; empty afterwards.
  std::string TakeStartFolder() { return std::exchange(m_strStartFolder, {}); }

  // Opens a file for the user: with the chosen editor when its extension is
  // on the editor list, otherwise with the desktop's application for its
  // type. Programs get the path as one argument, never through a shell.
  virtual void OpenInEditor(const std::string& path);
  // The program of the application the desktop opens files with extension
  // `extension` (".TXT") with, or empty.
  virtual std::string FindAssociatedProgram(const std::string& extension);
  // The program part of a desktop entry's Exec line (see desktop/ExecLine.h).
  virtual std::string ExtractProgramPath(const std::string& command);

  CSettings& Settings() { return *m_pSettings; }
  CMainFrame* MainFrame() const { return m_pMainFrame.get(); }
  CIdleDriver& IdleDriver() { return m_idle; }
  CRecentFileList& RecentFiles() { return m_recentFiles; }

  // Test hooks. The file dialogs of open (false) and save (true): the path
  // chosen, or empty when cancelled. The end of the process.
  std::function<QString(bool save, const QString& suggestion)> m_fileDialog;
  std::function<void(int code)> m_exitProcess;

  ExtensionList m_rList;         // editor list
  std::int32_t m_nEdType = 0;    // editor choice

 private:
  QString AskFileName(bool save, const QString& suggestion);
  void InstallQtTranslation();

  static CSokuroJApp* s_pApp;
  std::unique_ptr<CSettings> m_pSettings;
  std::unique_ptr<QTranslator> m_pQtTranslator;  // Qt's own texts in Japanese
  std::unique_ptr<QSocketNotifier> m_pReadAheadSignal;
  std::unique_ptr<QSocketNotifier> m_pFolderSignal;  // CFolderTree::ListingSignal
  bool m_bFolderNoticeDue = false;
  std::unique_ptr<CMainFrame> m_pMainFrame;
  CIdleDriver m_idle;
  CRecentFileList m_recentFiles;
  CFolderTree m_folderNodes;
  std::string m_strStartFolder;
};
