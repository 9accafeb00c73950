// The commands on the results tree: opening a finding's file, hit viewers,
// expanding and collapsing, and the context menu.
#include <gtest/gtest.h>

#include <QApplication>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include "engine/ScanEngine.h"
#include "engine/SokuroJDoc.h"
#include "res/Resource.h"
#include "results/HitViewDlg.h"
#include "results/ResultsModel.h"
#include "results/SokuroJView.h"
#include "tests/support/TempTree.h"

namespace {

// The finding starts at byte 5, after the five ASCII bytes of "memo ".
const std::string kSjis = "memo \x93\xfa\x96\x7b\x8c\xea\x82\xc5\x82\xcc\x95\xb6\x8f\xcd\r\n";

// A file with one finding of each kind ("日本語での文章"), and where it is.
struct KindFile {
  const char* name;
  std::string bytes;
  int kind;
  // In bytes from the start of the file. For JIS it is the escape sequence before the text, not
  // the first kanji.
  int offset;
};

// The UTF-16 text is full of NUL bytes, so its length of 18 is given: seven characters, CR and LF
// at two bytes each. It has no "memo " in front, hence offset 0.
const KindFile kKindFiles[] = {
    {"shiftJis", kSjis, CResultRecord::kKindShiftJis, 5},
    {"utf16", std::string("\xe5\x65\x2c\x67\x9e\x8a\x67\x30\x6e\x30\x87\x65\xe0\x7a\r\0\n\0", 18),
     CResultRecord::kKindUtf16Le, 0},
    {"jis", "memo \x1b$BF|K\\8l$G$NJ8>O\x1b(B\r\n", CResultRecord::kKindJis, 5},
    {"eucJp", "memo \xc6\xfc\xcb\xdc\xb8\xec\xa4\xc7\xa4\xce\xca\xb8\xbe\xcf\r\n", CResultRecord::kKindEucJp, 5},
};

class ResultCommandsTest : public ::testing::Test {
 protected:
  // The view is shown at a fixed size because the mouse tests need real item rectangles and some
  // empty space below the rows.
  ResultCommandsTest() : doc(engine) {
    doc.AddView(&view);
    view.resize(500, 300);
    view.show();
    // Records the path instead of starting an editor, so tests can check what would have been
    // opened.
    view.m_openInEditor = [this](const std::string& path) { opened.push_back(path); };
  }
  // Scans `files` (name → contents) to the end.
  void Scan(const std::vector<std::pair<std::string, std::string>>& files) {
    for (const auto& [name, bytes] : files) tree.WriteFile(name, bytes);
    // Starting only queues the work; the loop pumps the engine until the document's queue is
    // empty.
    doc.StartScan(tree.Root(), nullptr);
    while (!doc.m_scanQueue.empty()) engine.PumpScans();
    // Puts the findings still waiting in the view into the model, so that tests can index rows
    // right after Scan.
    view.FlushPendingItems();
  }
  // Passing a CCmdUI asks for the command's state; passing nullptr, as the tests do elsewhere,
  // runs it. An id that nobody handles counts as disabled.
  bool Enabled(int id) {
    CCmdUI ui(id);
    return view.OnCmdMsg(id, &ui) && ui.m_bEnabled;
  }
  QTreeView& Tree() { return *view.Tree(); }
  int FileCount() { return view.Model()->rowCount(); }
  QModelIndex File(int file) { return view.Model()->index(file, 0); }
  // File items are the top-level rows, and a file's findings are the child rows below it.
  QModelIndex Finding(int file, int index = 0) { return view.Model()->index(index, 0, File(file)); }

  TempTree tree;
  // The document is built on the engine and the view is attached to the document, so this order of
  // declaration matters: members are destroyed in reverse, the view before the document and the
  // engine last.
  CScanEngine engine;
  CSokuroJDoc doc;
  CSokuroJView view;
  std::vector<std::string> opened;
};

// The commands on a finding work alike for every kind.
class ResultCommandsOfEachKind : public ResultCommandsTest,
                                 public ::testing::WithParamInterface<KindFile> {
 protected:
  const std::string& Text() const { return GetParam().bytes; }
};

INSTANTIATE_TEST_SUITE_P(Kinds, ResultCommandsOfEachKind, ::testing::ValuesIn(kKindFiles),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_P(ResultCommandsOfEachKind, SelectionCommandsNeedASelectedItem) {
  Scan({{"a.txt", Text()}});
  for (int id : {res::kIdOpenWithApp, res::kIdShowSelection}) EXPECT_FALSE(Enabled(id)) << id;
  // Running the commands while they are disabled must do nothing, so the handlers themselves have
  // to cope with an empty selection.
  view.OnCmdMsg(res::kIdOpenWithApp, nullptr);
  view.OnCmdMsg(res::kIdShowSelection, nullptr);
  EXPECT_TRUE(opened.empty());
  EXPECT_EQ(view.HitViewerCount(), 0);
  Tree().setCurrentIndex(Finding(0));
  for (int id : {res::kIdOpenWithApp, res::kIdShowSelection}) EXPECT_TRUE(Enabled(id)) << id;
}

// Once an item is selected one always is, and a right click selects nothing:
// the commands keep acting on the selected finding.
TEST_P(ResultCommandsOfEachKind, TheSelectionStaysThroughRightClicksEmptyAreaAndCtrlClicks) {
  Scan({{"a.txt", Text()}, {"b.txt", Text()}});
  // Items in a collapsed branch have no rectangle to click on.
  Tree().expandAll();
  QWidget* viewport = Tree().viewport();
  auto point = [this](const QModelIndex& index) { return Tree().visualRect(index).center(); };
  QTest::mouseClick(viewport, Qt::LeftButton, {}, point(Finding(0)));
  ASSERT_EQ(Tree().selectionModel()->selectedIndexes(), QModelIndexList{Finding(0)});

  QTest::mousePress(viewport, Qt::RightButton, {}, point(Finding(1)));
  QTest::mouseRelease(viewport, Qt::RightButton, {}, point(Finding(1)));
  // Four short rows leave the bottom of the viewport empty, so this click hits no item.
  QTest::mouseClick(viewport, Qt::LeftButton, {}, QPoint(5, viewport->height() - 3));
  // Ctrl+click, and Ctrl+Space below, would normally toggle the selected item off.
  QTest::mouseClick(viewport, Qt::LeftButton, Qt::ControlModifier, point(Finding(0)));
  QTest::keyClick(&Tree(), Qt::Key_Space, Qt::ControlModifier);
  EXPECT_EQ(Tree().selectionModel()->selectedIndexes(), QModelIndexList{Finding(0)});
  EXPECT_TRUE(Enabled(res::kIdShowSelection));
  view.OnCmdMsg(res::kIdOpenWithApp, nullptr);
  // The path is read from the model, so the test does not depend on which file was scanned first.
  const std::string first = Tree().model()->data(File(0)).toString().toStdString();
  EXPECT_EQ(opened, std::vector<std::string>{first});

  // A left click still selects another item.
  QTest::mouseClick(viewport, Qt::LeftButton, {}, point(Finding(1)));
  EXPECT_EQ(Tree().selectionModel()->selectedIndexes(), QModelIndexList{Finding(1)});
}

TEST_P(ResultCommandsOfEachKind, OpeningAndShowingActOnTheSelectedFinding) {
  Scan({{"a.txt", Text()}});
  // A file item stands for its first finding.
  Tree().setCurrentIndex(File(0));
  view.OnCmdMsg(res::kIdOpenWithApp, nullptr);
  EXPECT_EQ(opened, std::vector<std::string>{tree.Path("a.txt")});
  view.OnCmdMsg(res::kIdShowSelection, nullptr);
  view.OnCmdMsg(res::kIdShowSelection, nullptr);
  ASSERT_EQ(view.HitViewerCount(), 2);  // one more viewer each time
  QList<CHitViewDlg*> viewers;
  // The list covers the whole application in no fixed order. Both viewers show the same finding,
  // so checking whichever comes first is enough.
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* v = qobject_cast<CHitViewDlg*>(w); v && v->isVisible()) viewers.append(v);
  ASSERT_EQ(viewers.size(), 2);
  CHitViewDlg* first = viewers.first();
  EXPECT_EQ(first->m_strHitFile, tree.Path("a.txt"));
  EXPECT_EQ(first->m_nHitOffset, GetParam().offset);
  EXPECT_EQ(first->m_nHitKind, GetParam().kind);
  EXPECT_TRUE(first->isVisible());
}

TEST_P(ResultCommandsOfEachKind, DoubleClickOpensAndTogglesTheFileItem) {
  Scan({{"a.txt", Text()}});
  const QModelIndex file = File(0);
  // Starts collapsed, so that the toggle by the double click must end in the expanded state.
  Tree().collapse(file);
  const QRect rect = Tree().visualRect(file);
  const QPoint at(rect.left() + 8, rect.center().y());
  QWidget* viewport = Tree().viewport();
  QTest::mouseClick(viewport, Qt::LeftButton, {}, at);
  QTest::mouseDClick(viewport, Qt::LeftButton, {}, at);
  QTest::mouseRelease(viewport, Qt::LeftButton, {}, at);
  EXPECT_EQ(opened, std::vector<std::string>{tree.Path("a.txt")});
  EXPECT_TRUE(Tree().isExpanded(file));
  // The release after the double click is no slow click on the selected item.
  QTest::qWait(QApplication::doubleClickInterval() + 100);
  EXPECT_EQ(view.HitViewerCount(), 0);
}

TEST_P(ResultCommandsOfEachKind, EditingALabelOpensAViewerInstead) {
  Scan({{"a.txt", Text()}});
  const QModelIndex finding = Finding(0);
  const QString label = finding.data().toString();
  Tree().setCurrentIndex(finding);
  QTest::keyClick(&Tree(), Qt::Key_F2);
  EXPECT_EQ(view.HitViewerCount(), 1);
  // A second, slow click on the selected item does the same, after the
  // double-click time.
  const QRect rect = Tree().visualRect(finding);
  QTest::mouseClick(Tree().viewport(), Qt::LeftButton, {}, QPoint(rect.left() + 8, rect.center().y()));
  // Still one: a slow click waits out the double-click time before it acts, since a second click
  // could still make it a double click.
  EXPECT_EQ(view.HitViewerCount(), 1);
  EXPECT_TRUE(QTest::qWaitFor([&] { return view.HitViewerCount() == 2; }, 3000));
  EXPECT_EQ(finding.data().toString(), label);
  EXPECT_EQ(Tree().findChildren<QLineEdit*>().size(), 0);  // no editor was opened
}

TEST_P(ResultCommandsOfEachKind, ExpandAndCollapseCoverEveryFileItemWhereverTheTreeIsScrolled) {
  std::vector<std::pair<std::string, std::string>> files;
  // Sixty files make far more rows than the 300-pixel view can show, so most items are off screen
  // when the commands run.
  for (int i = 0; i < 60; ++i) files.push_back({"f" + std::to_string(100 + i) + ".txt", Text()});
  Scan(files);
  EXPECT_TRUE(doc.OnUpdateExpandCollapse());
  Tree().scrollToBottom();
  doc.OnCmdMsg(res::kIdCollapse, nullptr);
  for (int i = 0; i < FileCount(); ++i) EXPECT_FALSE(Tree().isExpanded(File(i)));
  Tree().scrollToBottom();
  doc.OnCmdMsg(res::kIdExpand, nullptr);
  for (int i = 0; i < FileCount(); ++i) EXPECT_TRUE(Tree().isExpanded(File(i)));

  // No findings: both commands disabled.
  doc.StartScan(tree.Path("f100.txt/"), nullptr);
  // This scan is not pumped, so the state is read right after the start. The query still returns
  // true, because the command is handled even while disabled.
  CCmdUI ui(res::kIdExpand);
  EXPECT_TRUE(doc.OnCmdMsg(res::kIdExpand, &ui));
  EXPECT_FALSE(ui.m_bEnabled);
}

TEST_F(ResultCommandsTest, OnlyTheFirst9999FileItemsAreExpanded) {
  // Records go straight into the result list, without files or a scan. Distinct paths give each
  // record its own file item.
  for (int i = 0; i < 10001; ++i) {
    CResultRecord& r = doc.m_scanResults.emplace_back();
    r.m_strFile = "/f" + std::to_string(i);
    r.m_strLabel = "S 0:x";
  }
  // The first pass takes 9999 records and the second the remaining 2.
  doc.OnFileScanned();  // a pass takes at most 9999 records
  doc.OnFileScanned();
  view.FlushPendingItems();
  ASSERT_EQ(FileCount(), 10001);
  view.ExpandAll();
  // Rows count from 0, so row 9998 is the 9999th item and the last one expanded.
  EXPECT_TRUE(Tree().isExpanded(File(9998)));
  EXPECT_FALSE(Tree().isExpanded(File(9999)));
}

TEST_P(ResultCommandsOfEachKind, KeyboardMenuOpensInsideTheCornerAndRoutesItsChoice) {
  Scan({{"a.txt", Text()}});
  Tree().setCurrentIndex(Finding(0));
  std::vector<int> routed;
  // With query set, the route answers whether a command is enabled; otherwise it is told to run
  // it.
  view.m_commandRoute = [&](int id, bool query) {
    if (query) return id != res::kIdShowSelection;  // one item disabled, as the route says
    routed.push_back(id);
    return true;
  };
  QStringList texts;
  QList<bool> enabled;
  QPoint shownAt;
  // Set before the menu opens, because sendEvent returns only once the menu has closed. The timer
  // fires while it is up, reads it and makes the choice.
  QTimer::singleShot(50, [&] {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    // Without a menu the lists stay empty, and the checks at the end fail.
    if (!menu) return;
    shownAt = menu->pos();
    for (QAction* a : menu->actions()) {
      texts << a->text();
      enabled << a->isEnabled();
    }
    // Index 2 is the third item, 結果を開く, which must arrive as kIdOpenWithApp.
    menu->setActiveAction(menu->actions().value(2));
    QTest::keyClick(menu, Qt::Key_Return);
  });
  // A menu asked for by key has no mouse position, hence -1, -1; the view puts it 5 pixels inside
  // its own corner instead.
  QContextMenuEvent event(QContextMenuEvent::Keyboard, QPoint(-1, -1), QPoint(-1, -1));
  QApplication::sendEvent(&Tree(), &event);
  EXPECT_EQ(texts, (QStringList{"省略", "展開", "結果を開く", "選択を表示"}));
  EXPECT_EQ(enabled, (QList<bool>{true, true, true, false}));
  EXPECT_EQ(shownAt, view.mapToGlobal(QPoint(5, 5)));
  EXPECT_EQ(routed, std::vector<int>{res::kIdOpenWithApp});
}

}  // namespace
