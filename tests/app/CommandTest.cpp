// Command routing and enable states, the accelerators, and the document file.
#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QStandardPaths>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QSplitter>
#include <QTest>
#include <QToolBar>
#include <QTreeView>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/AppCommandLine.h"
#include "engine/SokuroJDoc.h"
#include "frames/ChildFrame.h"
#include "frames/MainFrame.h"
#include "res/Resource.h"
#include "results/ResultsModel.h"
#include "results/SokuroJView.h"
#include "tests/app/AppFixture.h"

namespace {

class CommandTest : public AppFixture {
 protected:
  // Whether the command's route enables it, as a menu asks before it opens.
  bool Enabled(int id) {
    // Only asks: with a CCmdUI the route reports the state, while a null pointer, as in the
    // cascade test, has the command carried out. A false result counts as disabled, whatever ui
    // holds.
    CCmdUI ui(id);
    return Frame().RouteCommand(id, &ui) && ui.m_bEnabled;
  }
  // Looks through one set of menus, the one with a child window open or the one without, and gives
  // the first action whose "commandId" matches. Submenus are not searched. The callers use the
  // result unchecked, so ask only for ids that the chosen set holds.
  QAction* MenuAction(bool child, int id) {
    for (QMenu* menu : Frame().Menus(child))
      for (QAction* a : menu->actions())
        if (a->property("commandId").toInt() == id) return a;
    return nullptr;
  }
};

TEST_F(CommandTest, EnableStatesFollowTheRoute) {
  // Start-up without arguments opens one window. The child frame's commands below depend on it, so
  // the test stops here when there is none.
  ASSERT_NE(Frame().ActiveChild(), nullptr);
  // Handled: the frame, the application, the child frame.
  for (int id : {res::kIdFileNew, res::kIdFileOpen, res::kIdFileSave, res::kIdAppAbout,
                 res::kIdAppExit, res::kIdViewToolBar, res::kIdViewStatusBar,
                 res::kIdDeleteRegistryExit, res::kIdWindowCascade, res::kIdWindowTile,
                 res::kIdWindowArrange, res::kIdNextPane, res::kIdPrevPane,
                 res::kIdManual, res::kIdOptions,
                 res::kIdGotoFolder})  // the folder view is active in a new window
    EXPECT_TRUE(Enabled(id)) << id;
  // Not built yet, without effect in this program, or without a selection or
  // findings to act on.
  for (int id : {res::kIdOpenWithApp, res::kIdShowSelection,
                 res::kIdExpand, res::kIdCollapse, res::kIdExpandAll,
                 res::kIdCollapseAll, res::kIdEditCopy, res::kIdEditPaste, res::kIdCancelEsc})
    EXPECT_FALSE(Enabled(id)) << id;

  // A menu's items take their states just before it opens; the tool bar's at idle.
  QMenu* fileMenu = Frame().Menus(true).front();
  // Emitted by hand, so that the items are brought up to date without a popup on the screen.
  emit fileMenu->aboutToShow();
  EXPECT_FALSE(MenuAction(true, res::kIdOpenWithApp)->isEnabled());
  EXPECT_TRUE(MenuAction(true, res::kIdGotoFolder)->isEnabled());
  EXPECT_TRUE(MenuAction(true, res::kIdFileNew)->isEnabled());
  emit fileMenu->aboutToHide();
  // Called directly instead of waiting for the event loop to run out of work, so that the tool
  // bar's states are current at the next line.
  App().OnIdle(0);
  EXPECT_FALSE(Frame().ToolBarAction(res::kIdExpandAll)->isEnabled());
  EXPECT_TRUE(Frame().ToolBarAction(res::kIdAppAbout)->isEnabled());
}

TEST_F(CommandTest, WithoutAChildWindowItsCommandsAreOff) {
  Frame().ActiveChild()->close();
  // Closing may finish only in later events, so the states are asked for once the frame no longer
  // reports an active child.
  ASSERT_TRUE(WaitFor([&] { return Frame().ActiveChild() == nullptr; }));
  EXPECT_FALSE(Enabled(res::kIdFileSave));
  EXPECT_FALSE(Enabled(res::kIdWindowCascade));
  EXPECT_FALSE(Enabled(res::kIdNextPane));
  EXPECT_TRUE(Enabled(res::kIdFileNew));
  // The menu bar is menu 128 again.
  EXPECT_EQ(Frame().menuBar()->actions().size(), 4);
}

TEST_F(CommandTest, CtrlNOpensWindowsEachWithItsOwnDocument) {
  for (int i = 0; i < 3; ++i) QTest::keyClick(&Frame(), Qt::Key_N, Qt::ControlModifier);
  // Start-up opened one window, so three key presses make four, and the documents must number four
  // as well.
  ASSERT_TRUE(WaitFor([&] { return Frame().ChildFrames().size() == 4; }));
  EXPECT_EQ(App().Documents().size(), 4u);
  EXPECT_EQ(Frame().menuBar()->actions().size(), 5);  // menu 129
}

TEST_F(CommandTest, CascadeAndTileLeaveEveryWindowUsable) {
  for (int i = 0; i < 2; ++i) QTest::keyClick(&Frame(), Qt::Key_N, Qt::ControlModifier);
  ASSERT_TRUE(WaitFor([&] { return Frame().ChildFrames().size() == 3; }));
  QMdiArea* area = Frame().MdiArea();
  // A fixed size keeps the result independent of the screen. The expectations still use the
  // viewport's rectangle, which is what the windows are laid out in.
  area->resize(900, 600);
  const QRect client = area->viewport()->rect();
  // Remembered before the command, to show that cascading changes the places of the windows but
  // not which one is active.
  QMdiSubWindow* active = area->activeSubWindow();

  Frame().RouteCommand(res::kIdWindowCascade, nullptr);
  // StackingOrder lists the windows from the bottom to the top, so back() is the one in front and
  // windows[i - 1] lies just behind windows[i].
  QList<QMdiSubWindow*> windows = area->subWindowList(QMdiArea::StackingOrder);
  ASSERT_EQ(windows.size(), 3);
  EXPECT_EQ(windows.back(), active) << "the active window stays in front";
  for (int i = 0; i < windows.size(); ++i) {
    const QRect r = windows[i]->geometry();
    EXPECT_TRUE(client.contains(r)) << i;
    EXPECT_GE(r.width(), client.width() * 2 / 3) << i;
    EXPECT_GE(r.height(), client.height() * 2 / 3) << i;
    if (i > 0) {  // each one lower and further right than the one behind it
      EXPECT_GT(r.x(), windows[i - 1]->x()) << i;
      EXPECT_GT(r.y(), windows[i - 1]->y()) << i;
    }
  }

  Frame().RouteCommand(res::kIdWindowTile, nullptr);
  int top = 0;
  // Each window must have the full width and a third of the height. Only the sum of the tops is
  // checked, so the test does not fix which window gets which strip.
  for (QMdiSubWindow* w : area->subWindowList(QMdiArea::CreationOrder)) {
    EXPECT_EQ(w->width(), client.width());
    EXPECT_EQ(w->height(), client.height() / 3);
    top += w->y();
  }
  // The tops are 0, one strip and two strips. With a client height of 598 a strip is 598 / 3 =
  // 199, and 0 + 199 + 398 = 597; the division comes before the doubling because each strip is
  // rounded down by itself.
  EXPECT_EQ(top, 0 + client.height() / 3 + 2 * (client.height() / 3));
}

TEST_F(CommandTest, F6MovesTheFocusBetweenTheColumns) {
  CChildFrame* child = Frame().ActiveChild();
  QSplitter* splitter = child->Splitter();
  // The focus comes with events after the window is shown. A key sent earlier could go to another
  // widget, or to none.
  ASSERT_TRUE(WaitFor([&] { return splitter->widget(0)->hasFocus(); }));
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_F6);
  EXPECT_TRUE(WaitFor([&] { return splitter->widget(1)->hasFocus(); }));
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_F6, Qt::ShiftModifier);
  EXPECT_TRUE(WaitFor([&] { return splitter->widget(0)->hasFocus(); }));
}

TEST_F(CommandTest, KeysOfCommandsWithoutEffectDoNothing) {
  const int windows = static_cast<int>(Frame().ChildFrames().size());
  for (auto key : {Qt::Key_C, Qt::Key_X, Qt::Key_V, Qt::Key_Z})
    QTest::keyClick(QApplication::focusWidget(), key, Qt::ControlModifier);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
  // Nothing is expected to happen, so there is no condition to wait for; a short fixed wait gives
  // a wrongly posted command time to show itself.
  QTest::qWait(20);
  EXPECT_EQ(Frame().ChildFrames().size(), windows);
  EXPECT_TRUE(Frame().isVisible());
}

TEST_F(CommandTest, BarsAreHiddenAndShownWithTheirCheckMarks) {
  QAction* toolBarItem = MenuAction(true, res::kIdViewToolBar);
  QAction* statusBarItem = MenuAction(true, res::kIdViewStatusBar);
  // The check marks are brought up to date by this signal, not by the trigger alone, so it is
  // emitted before each look at them.
  emit Frame().Menus(true)[1]->aboutToShow();
  EXPECT_TRUE(toolBarItem->isChecked());
  EXPECT_TRUE(statusBarItem->isChecked());
  toolBarItem->trigger();
  statusBarItem->trigger();
  emit Frame().Menus(true)[1]->aboutToShow();
  EXPECT_FALSE(Frame().ToolBar()->isVisible());
  EXPECT_FALSE(Frame().statusBar()->isVisible());
  EXPECT_FALSE(toolBarItem->isChecked());
  EXPECT_FALSE(statusBarItem->isChecked());
  toolBarItem->trigger();
  statusBarItem->trigger();
  EXPECT_TRUE(Frame().ToolBar()->isVisible());
  EXPECT_TRUE(Frame().statusBar()->isVisible());
  emit Frame().Menus(true)[1]->aboutToHide();
}

TEST_F(CommandTest, DocumentFileRoundTripAndForeignFileRefused) {
  const std::string path = m_tree.Path("saved.pakopa");
  // The file dialog hook answers with this name, so that Ctrl+S saves without a dialog on the
  // screen.
  m_nextFileName = QString::fromStdString(path);
  QTest::keyClick(&Frame(), Qt::Key_S, Qt::ControlModifier);
  ASSERT_TRUE(WaitFor([&] { return QFile::exists(m_nextFileName); }));
  std::ifstream in(path, std::ios::binary);
  // The expected text has 14 characters: 7 for "SokuroJ", a space and 6 for "Pakopa". A shorter
  // file leaves zero bytes in the buffer, and the comparison fails.
  std::string head(14, '\0');
  in.read(head.data(), 14);
  EXPECT_EQ(head, "SokuroJ Pakopa");

  ASSERT_TRUE(App().OpenDocumentFile(m_nextFileName));
  EXPECT_EQ(Frame().ChildFrames().size(), 2);
  // The file holds no findings; its window goes on, like every new window,
  // to scan the folder its folder view selects first (here the home folder).
  EXPECT_EQ(Frame().ActiveChild()->windowTitle(), QDir::homePath() + "/");
  EXPECT_EQ(App().RecentFiles().Entries().front(), path);

  const std::string foreign = m_tree.WriteFile("notes.txt", "just text\n");
  // Has to be set up before the call: OpenDocumentFile returns only after its box has been
  // answered, as the check of `seen` right after it shows.
  auto box = AnswerNextBox(QMessageBox::Ok);
  EXPECT_FALSE(App().OpenDocumentFile(QString::fromStdString(foreign)));
  ASSERT_TRUE(box->seen);
  EXPECT_EQ(box->caption, "Sokuro");
  EXPECT_TRUE(box->text.contains(QString::fromStdString(foreign)));
  // Still the two windows and two documents from before: a refused file must leave neither behind.
  EXPECT_EQ(Frame().ChildFrames().size(), 2);
  EXPECT_EQ(App().Documents().size(), 2u);
}

TEST_F(CommandTest, AFolderOnTheCommandLineIsScannedInTheFirstWindow) {
  // SetUp has already started the program without arguments; that run has to end before one with a
  // folder can begin.
  Stop();
  TempTree folder;
  folder.WriteFile("a.txt", "abc\x93\xfa\x96\x7b\x8c\xea\x82\xc5");
  std::string path = folder.Root();
  path.pop_back();  // without its final '/'
  Start({QString::fromStdString(path)});
  ASSERT_EQ(Frame().ChildFrames().size(), 1);
  CSokuroJDoc& doc = Frame().ActiveChild()->Document();
  // The argument had no final '/', but the document must hold the folder with one, as Root() gives
  // it.
  EXPECT_EQ(doc.m_strFolder, folder.Root());
  EXPECT_EQ(Frame().ActiveChild()->windowTitle(), QString::fromStdString(folder.Root()));
  EXPECT_EQ(doc.m_scanQueue.size(), 1u);
}

// Names from Windows disks and archives are often code page 932 bytes, which
// are no UTF-8: the command line hands them over as they are, for a document
// and for a folder, also relative to the current folder.
TEST_F(CommandTest, ACodePage932NameOnTheCommandLineIsOpened) {
  const std::string test = "\x83\x65\x83\x58\x83\x67";  // テスト
  // Saved under a plain name first and then renamed with std::rename, which takes bytes. The
  // dialog hook answers with a QString, and decoding the code page 932 name as UTF-8 would not
  // keep its bytes.
  m_nextFileName = QString::fromStdString(m_tree.Path("saved.pak"));
  QTest::keyClick(&Frame(), Qt::Key_S, Qt::ControlModifier);
  ASSERT_TRUE(WaitFor([&] { return QFile::exists(m_nextFileName); }));
  const std::string document = m_tree.MakeDir("x") + "/" + test + ".pak";
  ASSERT_EQ(std::rename(m_nextFileName.toUtf8().constData(), document.c_str()), 0);
  const std::string folder = m_tree.MakeDir("y/" + test);
  m_tree.WriteFile("y/" + test + "/a.txt", "abc\x93\xfa\x96\x7b\x8c\xea\x82\xc5");
  Stop();

  StartWithBytes({document});
  ASSERT_EQ(Frame().ChildFrames().size(), 1);
  EXPECT_EQ(Frame().ActiveChild()->Document().GetPathName(), document);
  EXPECT_EQ(App().RecentFiles().Entries().front(), document);
  Stop();

  const std::filesystem::path here = std::filesystem::current_path();
  // The current folder belongs to the whole process. It is changed only for the start, which has
  // to resolve the relative argument, and put back before any assertion of this test can return
  // early.
  std::filesystem::current_path(m_tree.Path("y"));
  StartWithBytes({"./" + test});
  std::filesystem::current_path(here);
  ASSERT_EQ(Frame().ChildFrames().size(), 1);
  CSokuroJDoc& doc = Frame().ActiveChild()->Document();
  // "./" plus the name must come out as the full path: the leading "./" is gone and a final '/' is
  // added.
  EXPECT_EQ(doc.m_strFolder, folder + "/");
  EXPECT_EQ(doc.m_scanQueue.size(), 1u);
}

// What the program takes from the argv Qt leaves: each argument's bytes; a
// first "--" ends the options, so a path may begin with '-'.
TEST(AppCommandLineTest, PathArgumentsAreBytesAfterTheOptionsEnd) {
  // In the last case the first "--" ends the options and is dropped, while the second is a path
  // like any other, so the result is one "--".
  const struct {
    std::vector<std::string> argv;
    std::vector<std::string> paths;
  } cases[] = {
      {{"sokuro"}, {}},
      {{"sokuro", "/tmp/\x83\x65\x83\x58\x83\x67"}, {"/tmp/\x83\x65\x83\x58\x83\x67"}},
      {{"sokuro", "--", "-dir"}, {"-dir"}},
      {{"sokuro", "--", "--"}, {"--"}},
  };
  for (const auto& c : cases) {
    // Laid out as main() gets it: pointers to the strings, then a null pointer that the count
    // leaves out. The pointers lead into the case's own strings, which outlive the call.
    std::vector<char*> argv;
    for (const std::string& a : c.argv) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    EXPECT_EQ(CAppCommandLine::PathArguments(static_cast<int>(c.argv.size()), argv.data()), c.paths)
        << c.argv.size();
  }
}

TEST_F(CommandTest, ExpandAllAndCollapseAllActOnTheResultsOfEveryWindow) {
  Frame().Execute(res::kIdFileNew);
  QList<CChildFrame*> children = Frame().ChildFrames();
  ASSERT_EQ(children.size(), 2);
  // No window has findings: both commands disabled, and "展開" too.
  auto scanToEnd = [&](CChildFrame* child, const TempTree& folder) {
    // Starts a scan and pumps it by hand until the document's queue is empty, so that what follows
    // does not depend on when the event loop would have run it.
    child->Document().StartScan(folder.Root(), nullptr);
    while (!child->Document().m_scanQueue.empty()) App().PumpScans();
  };
  // New windows begin with the home folder, whose contents the test cannot know. Scanning an empty
  // folder first brings both to a known state without findings.
  TempTree none;
  for (CChildFrame* child : children) scanToEnd(child, none);
  EXPECT_FALSE(Enabled(res::kIdExpandAll));
  EXPECT_FALSE(Enabled(res::kIdCollapseAll));
  EXPECT_FALSE(Enabled(res::kIdExpand));

  TempTree found;
  for (int i = 0; i < 3; ++i)
    found.WriteFile("f" + std::to_string(i) + ".txt", "x \x93\xfa\x96\x7b\x8c\xea\x82\xc5\n");
  for (CChildFrame* child : children) scanToEnd(child, found);
  EXPECT_TRUE(Enabled(res::kIdExpandAll));
  auto view = [](CChildFrame* child) {
    auto* results = static_cast<CSokuroJView*>(child->Splitter()->widget(1));
    // Findings can still be waiting to enter the model; without the flush, the row counts and
    // expanded states read next could lag behind the scan.
    results->FlushPendingItems();
    return results;
  };
  auto expanded = [&](CChildFrame* child, int row) {
    return view(child)->Tree()->isExpanded(view(child)->Model()->index(row, 0));
  };
  auto all = [&](bool state) {
    for (CChildFrame* child : children)
      for (int i = 0; i < view(child)->Model()->rowCount(); ++i)
        if (expanded(child, i) != state) return false;
    // Without rows the loop finds nothing that differs and either state would pass, so each window
    // must also show its three rows, one for each file.
    return view(children[0])->Model()->rowCount() == 3 && view(children[1])->Model()->rowCount() == 3;
  };
  // In this order the second command has to change every row, and it leaves all of them open for
  // the check of the single-window command below.
  Frame().Execute(res::kIdCollapseAll);
  EXPECT_TRUE(all(false));
  Frame().Execute(res::kIdExpandAll);
  EXPECT_TRUE(all(true));
  // "省略" acts on the active window only.
  Frame().Execute(res::kIdCollapse);
  for (int i = 0; i < 3; ++i) {
    EXPECT_FALSE(expanded(Frame().ActiveChild(), i));
    EXPECT_TRUE(expanded(children[0], i));
  }
}

TEST_F(CommandTest, RecentFilesAreWrittenAtTheEnd) {
  const std::string a = m_tree.Path("a.pakopa"), b = m_tree.Path("b.pakopa");
  for (const std::string& p : {a, b}) {
    m_nextFileName = QString::fromStdString(p);
    CSokuroJDoc& doc = Frame().ActiveChild()->Document();
    // Both passes use the same document. Without its path, saving has to ask for a name again;
    // otherwise the second pass would write to the first file once more.
    doc.SetPathName("");
    App().SaveDocument(doc);
  }
  // The list is written when the program ends. With m_app gone, StoredSettings() just reads what
  // is on disk.
  Stop();
  auto stored = StoredSettings();
  EXPECT_EQ(stored->ReadString(CSettings::kRecentFileList, "File1", ""), b);
  EXPECT_EQ(stored->ReadString(CSettings::kRecentFileList, "File2", ""), a);
  // ReadString gives the default only for a missing value and "" for a stored empty one, so
  // "absent" proves that no third entry was written.
  EXPECT_EQ(stored->ReadString(CSettings::kRecentFileList, "File3", "absent"), "absent");
}

}  // namespace

namespace {

class FolderRootsTest : public AppFixture {};

TEST_F(FolderRootsTest, RootHomeAndTheDesktopOnlyWhenItExists) {
  const std::string home = QDir::homePath().toStdString();
  EXPECT_EQ(App().GetShellFolderPath("personal"), home);
  const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
  QDir(desktop).removeRecursively();
  EXPECT_EQ(App().GetShellFolderPath("Desktop"), "");
  ASSERT_TRUE(QDir().mkpath(desktop));
  // The same running program gave "" a moment ago, so the folder is looked up at each call and not
  // remembered from start-up.
  EXPECT_EQ(App().GetShellFolderPath("Desktop"), desktop.toStdString());

  // The roots are built once per run, by the first folder view.
  Stop();
  // The desktop folder exists by now, so this run's tree can include it; the run begun by SetUp
  // built its roots before the test touched the folder.
  Start();
  std::vector<std::string> roots;
  for (const CFolderNode& node : App().FolderTree().Nodes())
    if (!node.m_posParent) roots.push_back(App().FolderTree().GetFolderPath(node));
  // The order matters as well: the file system's root, the desktop, then the home folder.
  // GetFolderPath ends each with '/', which GetShellFolderPath leaves out.
  EXPECT_EQ(roots, (std::vector<std::string>{"/", desktop.toStdString() + "/", home + "/"}));
  QDir(desktop).removeRecursively();
}

}  // namespace
