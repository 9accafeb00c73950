// The folder view on real folders: what a new window selects, how selections,
// the history, "中止" and the subfolder switch drive the document's scan, and
// how the tree grows one level ahead of what is visible.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <cstdlib>
#include <functional>

#include "engine/SokuroJDoc.h"
#include "folders/FvFile.h"
#include "frames/ChildFrame.h"
#include "frames/MainFrame.h"
#include "res/Resource.h"
#include "tests/app/AppFixture.h"
#include "tests/desktop/Recorder.h"
#include "tests/folders/FolderViewFixture.h"

namespace {

constexpr const char* kShiftJisText = "abc\x93\xfa\x96\x7b\x8c\xea\x82\xc5 text\n";  // 日本語で

using FvFileTest = FolderViewFixture;

// A desktop of the programs in `bin` (put first on PATH; the old PATH is
// returned) with no file manager service on the bus and no application for
// folders; its xdg-mime names `folderApp` as the application for folders.
std::string UseDesktopWithout(TempTree& bin, const std::string& folderApp) {
  chmod(bin.WriteFile("xdg-mime", "#!/bin/sh\necho " + folderApp + "\n").c_str(), 0755);
  std::string oldPath = std::getenv("PATH");
  setenv("PATH", (bin.Root() + ":" + oldPath).c_str(), 1);
  setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus", 1);
  for (const char* name : {"XDG_DATA_HOME", "XDG_DATA_DIRS"}) setenv(name, bin.Path("data").c_str(), 1);
  for (const char* name : {"XDG_CONFIG_HOME", "XDG_CONFIG_DIRS"}) setenv(name, bin.Path("config").c_str(), 1);
  return oldPath;
}

// What the tree selects, scans and remembers is the same whether listings
// come at once (a local disk) or later (a share): here they come later.
class FvFilePathTest : public FolderViewFixture, public ::testing::WithParamInterface<bool> {
 protected:
  std::chrono::milliseconds FolderListingWait() const override {
    return GetParam() ? std::chrono::milliseconds(0) : FolderViewFixture::FolderListingWait();
  }
  void StartSettled(const QStringList& arguments = {}) {
    Start(arguments);
    ASSERT_TRUE(Settle());
  }
  void Follow(const std::string& path) {
    View().SelectFolder(path);
    ASSERT_TRUE(Settle());
  }
};

INSTANTIATE_TEST_SUITE_P(Listings, FvFilePathTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return info.param ? "ComeLater" : "ComeAtOnce";
                         });

TEST_P(FvFilePathTest, NewWindowSelectsTheSavedFolderElseWhereItStopsElseHome) {
  m_data.WriteFile("a/b/x.txt", kShiftJisText);
  m_data.MakeDir("a/c");
  struct Case {
    std::string saved;
    std::string selected;
  } cases[] = {
      {m_data.Path("a/c/"), m_data.Path("a/c/")},
      // Gone: the first folder of the level where the path stops ("b" before "c").
      {m_data.Path("a/gone/deeper/"), m_data.Path("a/b/")},
      {"", QDir::homePath().toStdString() + "/"},
  };
  for (const Case& c : cases) {
    SaveStartFolder(c.saved);
    StartSettled();
    EXPECT_EQ(SelectedPath(View()), c.selected) << c.saved;
    EXPECT_EQ(Doc().m_strFolder, c.selected) << c.saved;
    EXPECT_EQ(View().HistoryEntries(), std::vector<std::string>{c.selected});
    // The subfolder switch starts off, on screen and in the document.
    EXPECT_FALSE(View().SubfoldersBox()->isChecked());
    EXPECT_EQ(Doc().m_bSubfolders, 0);
    Stop();
  }
}

TEST_F(FvFileTest, EachSelectionScansAnewAndTheSameOneScansNothing) {
  m_data.WriteFile("one/a.txt", kShiftJisText);
  m_data.WriteFile("two/b.txt", kShiftJisText);
  m_data.WriteFile("two/c.txt", kShiftJisText);
  SaveStartFolder(m_data.Path("one/"));
  Start();
  PumpToEnd();
  ASSERT_EQ(FindingFiles(Doc()), std::vector<std::string>{m_data.Path("one/a.txt")});

  // A click on another folder replaces the scan at once.
  ClickItem(View(), m_data.Path("two/"));
  EXPECT_EQ(Doc().m_strFolder, m_data.Path("two/"));
  EXPECT_EQ(Frame().ActiveChild()->windowTitle(), QString::fromStdString(m_data.Path("two/")));
  EXPECT_TRUE(Doc().m_scanResults.empty());
  EXPECT_EQ(Doc().m_scanQueue.size(), 2u);
  PumpToEnd();
  EXPECT_EQ(FindingFiles(Doc()).size(), 2u);

  // A click on the folder already selected starts nothing.
  ClickItem(View(), m_data.Path("two/"));
  EXPECT_EQ(FindingFiles(Doc()).size(), 2u);

  // Arrow keys select too: Up goes back to "one", which is scanned anew.
  QTest::keyClick(View().Tree(), Qt::Key_Up);
  EXPECT_EQ(Doc().m_strFolder, m_data.Path("one/"));
  EXPECT_TRUE(Doc().m_scanResults.empty());
}

TEST_F(FvFileTest, StopEmptiesTheQueueAndKeepsTheFindings) {
  for (int i = 0; i < 10; ++i) m_data.WriteFile("many/f" + std::to_string(i) + ".txt", kShiftJisText);
  SaveStartFolder(m_data.Path("many/"));
  Start();
  for (int i = 0; i < 4; ++i) App().PumpScans();
  const std::size_t found = Doc().m_scanResults.size();
  ASSERT_GT(found, 0u);
  QTest::mouseClick(View().StopButton(), Qt::LeftButton);
  EXPECT_TRUE(Doc().m_scanQueue.empty());
  PumpToEnd();
  App().PumpScans();
  EXPECT_EQ(Doc().m_scanResults.size(), found);
  EXPECT_EQ(Doc().m_strFolder, m_data.Path("many/"));
}

// The subfolder switch works however its state changes: a mouse click, the
// space bar, or the "Toggle" action a screen reader uses, which ticks the box
// without clicking it.
enum class Tick { kMouse, kSpace, kAccessibleToggle };

class FvFileSwitchTest : public FolderViewFixture, public ::testing::WithParamInterface<Tick> {
 protected:
  void Flip(QCheckBox* box) {
    switch (GetParam()) {
      case Tick::kMouse:
        QTest::mouseClick(box, Qt::LeftButton);
        break;
      case Tick::kSpace:
        QTest::keyClick(box, Qt::Key_Space);
        break;
      case Tick::kAccessibleToggle: {
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(box);
        ASSERT_NE(face, nullptr);
        QAccessibleActionInterface* actions = face->actionInterface();
        ASSERT_NE(actions, nullptr);
        ASSERT_TRUE(actions->actionNames().contains(QAccessibleActionInterface::toggleAction()));
        actions->doAction(QAccessibleActionInterface::toggleAction());
        break;
      }
    }
  }
};

INSTANTIATE_TEST_SUITE_P(Ways, FvFileSwitchTest,
                         ::testing::Values(Tick::kMouse, Tick::kSpace, Tick::kAccessibleToggle),
                         [](const ::testing::TestParamInfo<Tick>& info) {
                           switch (info.param) {
                             case Tick::kMouse: return "Mouse";
                             case Tick::kSpace: return "Space";
                             default: return "AccessibleToggle";
                           }
                         });

TEST_P(FvFileSwitchTest, SubfolderSwitchCountsForTheFoldersMetAfterIt) {
  m_data.WriteFile("top/first/a.txt", kShiftJisText);
  m_data.WriteFile("top/second/b.txt", kShiftJisText);
  m_data.WriteFile("top/c.txt", kShiftJisText);
  SaveStartFolder(m_data.Path("top/"));
  Start();
  // The queue holds the entries in the file system's order: pass the first
  // folder with the switch off, then tick it.
  std::string passed;
  while (!Doc().m_scanQueue.empty() && passed.empty()) {
    if (Doc().m_scanQueue.front().IsFolder()) passed = Doc().m_scanQueue.front().m_strPath;
    App().PumpScans();
  }
  ASSERT_FALSE(passed.empty());
  Flip(View().SubfoldersBox());
  QApplication::processEvents();
  ASSERT_TRUE(View().SubfoldersBox()->isChecked());
  EXPECT_EQ(Doc().m_bSubfolders, 1);
  PumpToEnd();
  const std::string later = passed == m_data.Path("top/first/") ? m_data.Path("top/second/b.txt")
                                                                  : m_data.Path("top/first/a.txt");
  std::vector<std::string> expected = {m_data.Path("top/c.txt"), later};
  std::vector<std::string> files = FindingFiles(Doc());
  std::sort(files.begin(), files.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(files, expected) << "passed " << passed;

  // The same way again turns it off, on screen and in the document.
  Flip(View().SubfoldersBox());
  QApplication::processEvents();
  EXPECT_FALSE(View().SubfoldersBox()->isChecked());
  EXPECT_EQ(Doc().m_bSubfolders, 0);
}

TEST_F(FvFileTest, HistoryKeepsTwentyAndAChosenEntryMovesToTheFront) {
  std::vector<std::string> folders;
  for (int i = 1; i <= 21; ++i) {
    char name[8];
    std::snprintf(name, sizeof name, "d%02d", i);
    folders.push_back(m_data.MakeDir(name) + "/");
  }
  m_data.MakeDir("Case");
  m_data.MakeDir("case");
  SaveStartFolder(folders[0]);
  Start();
  for (std::size_t i = 1; i < folders.size(); ++i) ClickItem(View(), folders[i]);
  std::vector<std::string> history = View().HistoryEntries();
  ASSERT_EQ(history.size(), 20u);
  EXPECT_EQ(history.front(), folders[20]);
  EXPECT_EQ(history.back(), folders[1]);  // the first folder was pushed out
  EXPECT_EQ(View().History()->currentIndex(), 0);

  // Choosing the sixth entry selects its folder, which scans it and moves it up.
  emit View().History()->activated(5);
  EXPECT_EQ(SelectedPath(View()), folders[15]);
  EXPECT_EQ(Doc().m_strFolder, folders[15]);
  history = View().HistoryEntries();
  EXPECT_EQ(history.size(), 20u);
  EXPECT_EQ(history[0], folders[15]);
  EXPECT_EQ(history[1], folders[20]);
  EXPECT_EQ(View().History()->currentText(), QString::fromStdString(folders[15]));

  // Names differing in letter case are different folders and entries.
  ClickItem(View(), m_data.Path("Case/"));
  ClickItem(View(), m_data.Path("case/"));
  history = View().HistoryEntries();
  EXPECT_EQ(history[0], m_data.Path("case/"));
  EXPECT_EQ(history[1], m_data.Path("Case/"));
}

TEST_P(FvFilePathTest, PathsAreFollowedAsFarAsTheyLead) {
  m_data.MakeDir("a/b/c/d/e");
  m_data.MakeDir("a/b/c/d/f");
  m_data.MakeDir("a/b/c2");
  StartSettled();
  struct Case {
    std::string path;
    std::string selected;
  } cases[] = {
      {m_data.Path("a/b/c/d/e/"), m_data.Path("a/b/c/d/e/")},
      // A name that matches nothing: the first folder of that level.
      {m_data.Path("a/b/zz/q/"), m_data.Path("a/b/c/")},
      // The last name must end with '/' too.
      {m_data.Path("a/b/c2"), m_data.Path("a/b/c/")},
      // Beyond a folder without subfolders: the first folder of its level.
      {m_data.Path("a/b/c/d/f/more/"), m_data.Path("a/b/c/d/e/")},
      // A path that does not begin at a root: the first root.
      {"relative/path/", "/"},
  };
  for (const Case& c : cases) {
    Follow(c.path);
    EXPECT_EQ(SelectedPath(View()), c.selected) << c.path;
    EXPECT_EQ(Doc().m_strFolder, c.selected) << c.path;
    EXPECT_TRUE(View().Tree()->hasFocus() || !QApplication::focusWidget());
  }
}

TEST_P(FvFilePathTest, ExpandingListsOneLevelAheadOfWhatIsVisible) {
  m_data.MakeDir("p/withsub/inner");
  m_data.MakeDir("p/plain");
  SaveStartFolder(m_data.Root());
  StartSettled();
  QTreeWidgetItem* data = FindItem(View(), m_data.Root());
  ASSERT_NE(data, nullptr);
  // The selected folder is visible, so its subfolder "p" is in place already.
  ASSERT_EQ(data->childCount(), 1);
  QTreeWidgetItem* p = data->child(0);
  EXPECT_EQ(p->childCount(), 0);  // not visible yet, so not listed

  data->setExpanded(true);  // "p" comes into view: its subfolders are put in
  ASSERT_TRUE(Settle());
  ASSERT_EQ(p->childCount(), 2);
  EXPECT_EQ(p->child(0)->text(0), "plain");  // sorted by name
  EXPECT_EQ(p->child(1)->text(0), "withsub");
  EXPECT_EQ(p->child(1)->childCount(), 0);

  p->setExpanded(true);
  ASSERT_TRUE(Settle());
  // Only the folder with subfolders shows an expand button.
  EXPECT_EQ(p->child(0)->childCount(), 0);
  EXPECT_EQ(p->child(1)->childCount(), 1);
  EXPECT_EQ(p->child(0)->data(0, FvFile::kImageRole).toInt(), 7);
  EXPECT_EQ(p->child(0)->data(0, FvFile::kSelectedImageRole).toInt(), 8);
  // Roots: the hard disk for "/", then the home folder's picture.
  QTreeWidget* tree = View().Tree();
  EXPECT_EQ(tree->topLevelItem(0)->text(0), "/");
  EXPECT_EQ(tree->topLevelItem(0)->data(0, FvFile::kImageRole).toInt(), 1);
  QTreeWidgetItem* home = tree->topLevelItem(tree->topLevelItemCount() - 1);
  EXPECT_EQ(home->text(0), QDir::homePath());
  EXPECT_EQ(home->data(0, FvFile::kImageRole).toInt(), 6);
  EXPECT_EQ(home->data(0, FvFile::kSelectedImageRole).toInt(), 6);
}

TEST_F(FvFileTest, TwoWindowsScanSideBySide) {
  for (int i = 0; i < 3; ++i) {
    m_data.WriteFile("w1/a" + std::to_string(i) + ".txt", kShiftJisText);
    m_data.WriteFile("w2/b" + std::to_string(i) + ".txt", kShiftJisText);
  }
  SaveStartFolder(m_data.Path("w1/"));
  Start();
  CChildFrame* first = Frame().ActiveChild();
  Frame().Execute(res::kIdFileNew);
  CChildFrame* second = Frame().ActiveChild();
  ASSERT_NE(first, second);
  // The new window starts with the folder saved, then goes its own way.
  EXPECT_EQ(second->Document().m_strFolder, m_data.Path("w1/"));
  ClickItem(*second->FileView(), m_data.Path("w2/"));
  // Each pump call takes one entry from each queue.
  App().PumpScans();
  EXPECT_EQ(first->Document().m_scanQueue.size(), 2u);
  EXPECT_EQ(second->Document().m_scanQueue.size(), 2u);
  PumpToEnd();
  for (const std::string& f : FindingFiles(first->Document())) EXPECT_NE(f.find("/w1/a"), std::string::npos);
  for (const std::string& f : FindingFiles(second->Document())) EXPECT_NE(f.find("/w2/b"), std::string::npos);
  EXPECT_EQ(FindingFiles(first->Document()).size(), 3u);
  EXPECT_EQ(FindingFiles(second->Document()).size(), 3u);
  // Each window has its own history.
  EXPECT_EQ(first->FileView()->HistoryEntries().size(), 1u);
  EXPECT_EQ(second->FileView()->HistoryEntries().size(), 2u);
}

// A folder named in Shift_JIS (from a Windows disk) shows as Japanese, and a
// line feed in a name stays on one line: in the tree, the history and the
// caption. The bytes are what is scanned.
TEST_F(FvFileTest, ShiftJisNamesShowAsJapaneseAndEveryNameOnOneLine) {
  const std::string sjis = "\x93\xfa\x96\x7b";  // 日本
  const std::string folder = m_data.Path(sjis + "/a\nb/");
  m_data.WriteFile(sjis + "/a\nb/" + sjis + ".txt", kShiftJisText);
  Start();
  View().SelectFolder(folder);
  ASSERT_EQ(SelectedPath(View()), folder);
  EXPECT_EQ(View().Tree()->currentItem()->text(0), QStringLiteral("a^Jb"));
  EXPECT_EQ(View().Tree()->currentItem()->parent()->text(0), QStringLiteral("日本"));
  const QString shown = QString::fromStdString(m_data.Root()) + QStringLiteral("日本/a^Jb/");
  EXPECT_EQ(View().History()->itemText(0), shown);
  EXPECT_EQ(Frame().ActiveChild()->windowTitle(), shown);
  PumpToEnd();
  EXPECT_EQ(FindingFiles(Doc()), std::vector<std::string>{folder + sjis + ".txt"});
}

TEST_F(FvFileTest, JapaneseFolderNamesAreFollowedAndScanned) {
  m_data.WriteFile("日本語/資料 (旧)/memo.txt", kShiftJisText);
  Start();
  View().SelectFolder(m_data.Path("日本語/資料 (旧)/"));
  EXPECT_EQ(SelectedPath(View()), m_data.Path("日本語/資料 (旧)/"));
  EXPECT_EQ(View().Tree()->currentItem()->text(0), QStringLiteral("資料 (旧)"));
  EXPECT_EQ(View().History()->itemText(0), QString::fromStdString(m_data.Path("日本語/資料 (旧)/")));
  PumpToEnd();
  EXPECT_EQ(FindingFiles(Doc()), std::vector<std::string>{m_data.Path("日本語/資料 (旧)/memo.txt")});
}

TEST_P(FvFilePathTest, FolderOnTheCommandLineIsScannedEvenWhenTheTreeCannotReachIt) {
  m_data.WriteFile("shown/a.txt", kShiftJisText);
  m_data.WriteFile(".hidden/b.txt", kShiftJisText);
  for (const std::string& folder : {m_data.Path("shown/"), m_data.Path(".hidden/")}) {
    SaveStartFolder(m_data.Path("shown/"));
    std::string argument = folder;
    argument.pop_back();
    StartSettled({QString::fromStdString(argument)});
    EXPECT_EQ(Doc().m_strFolder, folder);
    EXPECT_EQ(Frame().ActiveChild()->windowTitle(), QString::fromStdString(folder));
    // No folder above it is selected, scanned or remembered on the way.
    EXPECT_EQ(View().HistoryEntries(), std::vector<std::string>{folder});
    const bool shown = folder == m_data.Path("shown/");
    EXPECT_EQ(View().Tree()->selectedItems().size(), shown ? 1 : 0);
    // What is scanned is that folder alone.
    PumpToEnd();
    EXPECT_EQ(FindingFiles(Doc()), std::vector<std::string>{folder + (shown ? "a.txt" : "b.txt")});
    // A second window starts with the saved folder instead.
    Frame().Execute(res::kIdFileNew);
    ASSERT_TRUE(Settle());
    EXPECT_EQ(Doc().m_strFolder, m_data.Path("shown/"));
    Stop();
  }
}

// Folder names in Shift_JIS and Latin-1 are saved as their own bytes.
// A deep folder chosen in a narrow column scrolls into view sideways: its
// name starts within the tree's visible area.
TEST_F(FvFileTest, ADeepSelectionScrollsIntoViewSideways) {
  std::string relative;
  for (int level = 1; level <= 14; ++level) relative += "level" + std::to_string(level) + "/";
  m_data.MakeDir(relative);
  Start();
  Frame().ActiveChild()->Splitter()->setSizes({120, 500});
  QApplication::processEvents();
  View().SelectFolder(m_data.Path(relative));
  ASSERT_EQ(SelectedPath(View()), m_data.Path(relative));
  const QRect shown = View().Tree()->visualItemRect(View().Tree()->currentItem());
  EXPECT_GE(shown.left(), 0);
  EXPECT_LT(shown.left(), View().Tree()->viewport()->width() / 2) << shown.left();
}

// A right click on another folder opens the menu for the selected folder and
// changes nothing, also when the menu is then dismissed: no selection, no scan.
TEST_F(FvFileTest, ARightClickLeavesTheSelectionAndTheScanAlone) {
  m_data.WriteFile("one/a.txt", kShiftJisText);
  m_data.MakeDir("two");
  SaveStartFolder(m_data.Path("one/"));
  Start();
  PumpToEnd();
  ASSERT_EQ(SelectedPath(View()), m_data.Path("one/"));
  QWidget* viewport = View().Tree()->viewport();
  const QPoint at = ItemPoint(View(), FindItem(View(), m_data.Path("two/")));
  bool menuShown = false;
  QTimer::singleShot(50, [&] {
    if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
      menuShown = true;
      QTest::keyClick(menu, Qt::Key_Escape);
    }
  });
  // As the window system delivers it: the press, then the menu's event.
  QTest::mousePress(viewport, Qt::RightButton, {}, at);
  QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, at, viewport->mapToGlobal(at));
  QApplication::sendEvent(viewport, &menuEvent);
  QTest::mouseRelease(viewport, Qt::RightButton, {}, at);
  EXPECT_TRUE(menuShown);
  EXPECT_EQ(SelectedPath(View()), m_data.Path("one/"));
  EXPECT_EQ(Doc().m_strFolder, m_data.Path("one/"));
  EXPECT_EQ(FindingFiles(Doc()), std::vector<std::string>{m_data.Path("one/a.txt")});
}

TEST_F(FvFileTest, ClosingSavesTheFirstHistoryEntry) {
  const std::string x = m_data.MakeDir("\x93\xfa\x96\x7b") + '/';  // 日本
  const std::string y = m_data.MakeDir("caf\xe9") + '/';
  SaveStartFolder(x);
  Start();
  Frame().Execute(res::kIdFileNew);
  ClickItem(View(), y);
  QList<CChildFrame*> children = Frame().ChildFrames();
  ASSERT_EQ(children.size(), 2);
  // The window closed last decides.
  children[1]->close();
  EXPECT_EQ(StoredSettings()->ReadString(CSettings::kCView, CSettings::kStDir, ""), y);
  children[0]->close();
  EXPECT_EQ(StoredSettings()->ReadString(CSettings::kCView, CSettings::kStDir, ""), x);
}

TEST_F(FvFileTest, GoToFolderOpensTheSelectedFolderAndOnlyFromTheFolderView) {
  m_data.MakeDir("it's here; $(x)/sub");
  const std::string log = m_data.Path("xdg.log");
  TempTree bin;
  MakeRecorder(bin, log, "xdg-open");
  // Neither a file manager service nor an application for folders here, and
  // xdg-open opens folders with a file manager: xdg-open is the way.
  const std::string oldPath = UseDesktopWithout(bin, "org.example.Files.desktop");
  SaveStartFolder(m_data.Path("it's here; $(x)/"));
  Start();
  const std::string folder = m_data.Path("it's here; $(x)/");

  // A double click opens the folder and toggles the item.
  QTreeWidgetItem* item = FindItem(View(), folder);
  ASSERT_NE(item, nullptr);
  const bool expanded = item->isExpanded();
  const QPoint at = ItemPoint(View(), item);
  // As the mouse sends it: a click, then a press that is a double click.
  QWidget* viewport = View().Tree()->viewport();
  QTest::mouseClick(viewport, Qt::LeftButton, {}, at);
  QTest::mouseDClick(viewport, Qt::LeftButton, {}, at);
  QTest::mouseRelease(viewport, Qt::LeftButton, {}, at);
  EXPECT_NE(item->isExpanded(), expanded);
  ASSERT_TRUE(WaitFor([&] { return QFile::exists(QString::fromStdString(log)); }));
  EXPECT_EQ(ReadLog(log), folder + "\n");
  std::remove(log.c_str());

  // The context menu, called up from the keyboard, offers the command.
  QString itemText;
  bool itemEnabled = false;
  QTimer::singleShot(50, [&] {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (!menu) return;
    QAction* action = menu->actions().value(0);
    itemText = action->text();
    itemEnabled = action->isEnabled();
    menu->setActiveAction(action);
    QTest::keyClick(menu, Qt::Key_Return);
  });
  QContextMenuEvent keyboard(QContextMenuEvent::Keyboard, QPoint(-1, -1), QPoint(-1, -1));
  QApplication::sendEvent(View().Tree(), &keyboard);
  EXPECT_EQ(itemText, "フォルダーへ行く");
  EXPECT_TRUE(itemEnabled);
  ASSERT_TRUE(WaitFor([&] { return QFile::exists(QString::fromStdString(log)); }));
  EXPECT_EQ(ReadLog(log), folder + "\n");
  setenv("PATH", oldPath.c_str(), 1);

  // With the results view active (F6 moves there) the command is disabled.
  Frame().Execute(res::kIdNextPane);
  ASSERT_NE(Frame().ActiveChild()->ActiveView(), &View());
  CCmdUI ui(res::kIdGotoFolder);
  EXPECT_FALSE(Frame().RouteCommand(res::kIdGotoFolder, &ui));
  App().OnIdle(0);
  EXPECT_FALSE(Frame().ToolBarAction(res::kIdGotoFolder)->isEnabled());
}

// Without a file manager (the desktop would open folders with Sokuro itself,
// or with nothing), nothing is started and the user is told so.
TEST_F(FvFileTest, GoToFolderWithoutAFileManagerSaysSo) {
  const std::string folder = m_data.MakeDir("\x83\x65\x83\x58\x83\x67") + "/";  // テスト
  TempTree bin;
  const std::string log = m_data.Path("xdg.log");
  MakeRecorder(bin, log, "xdg-open");
  const std::string oldPath = UseDesktopWithout(bin, "sokuro.desktop");
  SaveStartFolder(folder);
  Start();
  ASSERT_EQ(SelectedPath(View()), folder);

  auto box = AnswerNextBox(QMessageBox::Ok);
  Frame().Execute(res::kIdGotoFolder);
  setenv("PATH", oldPath.c_str(), 1);
  ASSERT_TRUE(box->seen);
  EXPECT_EQ(box->caption, "Sokuro");
  EXPECT_EQ(box->text, QString::fromStdString(m_data.Path("テスト/")) +
                           " を開けません。\nファイルマネージャーがインストールされていません。");
  QTest::qWait(300);
  EXPECT_FALSE(QFile::exists(QString::fromStdString(log)));
}

}  // namespace
