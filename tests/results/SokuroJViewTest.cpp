// The results tree, driven through the document's hints as the pump drives it.
#include <gtest/gtest.h>

#include <QPointer>
#include <QTest>
#include <QTreeView>

#include "engine/ScanEngine.h"
#include "engine/SokuroJDoc.h"
#include "results/ResultsModel.h"
#include "results/SokuroJView.h"
#include "tests/support/TempTree.h"

namespace {

const std::string kSjis4 = "\x93\xfa\x96\x7b\x8c\xea\x82\xc5";  // 日本語で

class SokuroJViewTest : public ::testing::Test {
 protected:
  SokuroJViewTest() : doc(engine) {
    doc.AddView(&view);
    view.resize(400, 300);
    view.show();
  }
  void PumpToEnd() {
    while (!doc.m_scanQueue.empty()) engine.PumpScans();
  }
  // Appends a finding to the document's list as the detection does.
  void AddRecord(const std::string& file, const std::string& label, int kind = 0) {
    CResultRecord& r = doc.m_scanResults.emplace_back();
    r.m_strFile = file;
    r.m_strLabel = label;
    r.m_nKind = kind;
  }
  QTreeView& Tree() { return *view.Tree(); }
  CResultsModel& Model() { return *view.Model(); }
  int FileCount() { return Model().rowCount(); }
  QModelIndex File(int file) { return Model().index(file, 0); }
  QString FileText(int file) { return File(file).data().toString(); }
  QStringList Children(int file) {
    QStringList out;
    const QModelIndex item = File(file);
    for (int i = 0; i < Model().rowCount(item); ++i) out << Model().index(i, 0, item).data().toString();
    return out;
  }

  CScanEngine engine;
  CSokuroJDoc doc;
  CSokuroJView view;
};

TEST_F(SokuroJViewTest, FillsFileByFileAsTheScanGoes) {
  TempTree tree;
  tree.WriteFile("plain.txt", "ascii only");
  tree.WriteFile("two.txt", "ab" + kSjis4 + "\x1b$B$\"\x1b(B");
  doc.StartScan(tree.Root(), nullptr);
  PumpToEnd();
  ASSERT_EQ(FileCount(), 1);
  EXPECT_EQ(FileText(0), QString::fromStdString(tree.Path("two.txt")));
  EXPECT_EQ(Children(0), (QStringList{"S 2:日本語で^[$B$\"^[(B", "J:10:あ"}));
  EXPECT_EQ(CSokuroJView::RecordOf(Model().index(1, 0, File(0)))->m_nKind,
            CResultRecord::kKindJis);
}

TEST_F(SokuroJViewTest, EachHintAddsOnlyWhatIsNew) {
  doc.OnFileScanned();  // nothing found yet: the tree stays empty
  EXPECT_EQ(FileCount(), 0);
  AddRecord("/d/a.txt", "S 0:a1");
  AddRecord("/d/a.txt", "J:9:a2");
  doc.OnFileScanned();
  doc.OnFileScanned();  // a file without findings adds nothing
  AddRecord("/d/b.txt", "U:0:b1");
  doc.OnFileScanned();
  AddRecord("/d/c.txt", "S 4:c1");
  doc.OnFileScanned();
  ASSERT_EQ(FileCount(), 3);
  EXPECT_EQ(Children(0), (QStringList{"S 0:a1", "J:9:a2"}));
  EXPECT_EQ(Children(1), (QStringList{"U:0:b1"}));
  EXPECT_EQ(Children(2), (QStringList{"S 4:c1"}));
}

TEST_F(SokuroJViewTest, AFileWhoseFindingsCrossThePassLimitKeepsOneItem) {
  AddRecord("/d/first.txt", "S 0:first");
  for (int i = 0; i < CSokuroJView::kPassLimit + 5; ++i) AddRecord("/d/big.txt", "S " + std::to_string(i) + ":x");
  AddRecord("/d/last.txt", "S 0:last");
  doc.OnFileScanned();
  // The first pass stops after 9999 records, in the middle of big.txt.
  ASSERT_EQ(FileCount(), 2);
  EXPECT_EQ(Model().rowCount(File(1)), CSokuroJView::kPassLimit - 1);
  doc.OnFileScanned();
  ASSERT_EQ(FileCount(), 3);
  EXPECT_EQ(Model().rowCount(File(1)), CSokuroJView::kPassLimit + 5);
  EXPECT_EQ(Model().index(CSokuroJView::kPassLimit + 4, 0, File(1)).data().toString(),
            QString("S %1:x").arg(CSokuroJView::kPassLimit + 4));
  EXPECT_EQ(Children(2), (QStringList{"S 0:last"}));
  doc.OnFileScanned();  // nothing new: nothing shown twice
  EXPECT_EQ(FileCount(), 3);
  EXPECT_EQ(Children(2).size(), 1);
}

TEST_F(SokuroJViewTest, ALongTreeTakesNewFilesInBatchesInOrder) {
  const int files = CSokuroJView::kImmediateRows + 50;
  for (int i = 0; i < files; ++i) {
    AddRecord("/d/f" + std::to_string(i), "S 0:" + std::to_string(i));
    doc.OnFileScanned();
  }
  EXPECT_LT(FileCount(), files);  // the last ones wait for the batch
  ASSERT_TRUE(QTest::qWaitFor([&] { return FileCount() == files; }, 5000));
  for (int i = 0; i < files; ++i) {
    ASSERT_EQ(FileText(i), QString("/d/f%1").arg(i));
    ASSERT_EQ(Children(i), QStringList{QString("S 0:%1").arg(i)});
  }
  // Items still waiting are dropped with the rest when a new scan begins.
  AddRecord("/d/late", "S 0:late");
  doc.OnFileScanned();
  doc.m_scanResults.clear();
  view.OnUpdate(nullptr, CSokuroJDoc::kHintScanStarted);
  QTest::qWait(CSokuroJView::kFlushMs * 2);
  EXPECT_EQ(FileCount(), 0);
}

TEST_F(SokuroJViewTest, ANewScanEmptiesTheTreeAtOnce) {
  TempTree first, second;
  first.WriteFile("a.txt", kSjis4);
  first.WriteFile("b.txt", kSjis4);
  second.WriteFile("c.txt", kSjis4);
  doc.StartScan(first.Root(), nullptr);
  engine.PumpScans();
  ASSERT_EQ(FileCount(), 1);
  doc.StartScan(second.Root(), nullptr);
  EXPECT_EQ(FileCount(), 0);
  PumpToEnd();
  ASSERT_EQ(FileCount(), 1);
  EXPECT_EQ(FileText(0), QString::fromStdString(second.Path("c.txt")));
}

TEST_F(SokuroJViewTest, ClosingTheDocumentDropsEveryRowWithItsRecords) {
  AddRecord("/d/a.txt", "S 0:a1");
  doc.OnFileScanned();
  ASSERT_EQ(FileCount(), 1);
  Tree().setCurrentIndex(Model().index(0, 0, File(0)));
  doc.OnCloseDocument();  // the records are gone, and the view detached
  EXPECT_EQ(FileCount(), 0);
  EXPECT_EQ(view.TreeItemCount(), 0);
  EXPECT_FALSE(Tree().currentIndex().isValid());
  QTest::qWait(20);  // painting meets no record
}

TEST_F(SokuroJViewTest, ControlCharactersKeepEveryItemOnOneLine) {
  AddRecord("/d/a.txt", "S 0:one\rtwo\nthree\tfour\x1b\x01\x7f" + kSjis4);
  AddRecord("/d/line\nbreak.txt", "S 0:x");
  doc.OnFileScanned();
  ASSERT_EQ(FileCount(), 2);
  EXPECT_EQ(Children(0), QStringList{"S 0:one^Mtwo^Jthree^Ifour^[^A^?日本語で"});
  EXPECT_EQ(FileText(1), "/d/line^Jbreak.txt");
}

TEST_F(SokuroJViewTest, AnExcerptCutInsideACharacterEndsBeforeIt) {
  // "日本" then the lead byte of "語": the excerpt's limit fell between its bytes.
  AddRecord("/d/a.txt", "S 0:\x93\xfa\x96\x7b\x8c");
  // A trail byte that looks like a lead byte is still part of its character.
  AddRecord("/d/b.txt", "S 0:\x93\xfa\x96\x7b");
  doc.OnFileScanned();
  ASSERT_EQ(FileCount(), 2);
  EXPECT_EQ(Children(0), QStringList{"S 0:日本"});
  EXPECT_EQ(Children(1), QStringList{"S 0:日本"});
}

TEST_F(SokuroJViewTest, JapanesePathsAndFileNamesReadAsText) {
  TempTree tree;
  const std::string path = tree.WriteFile("日本語フォルダ/メモ.txt", kSjis4);
  doc.m_bSubfolders = 1;
  doc.StartScan(tree.Root(), nullptr);
  PumpToEnd();
  ASSERT_EQ(FileCount(), 1);
  EXPECT_EQ(FileText(0), QString::fromUtf8(path.c_str()));
  // A finding names its file for assistive technology, which sees a flat list.
  EXPECT_EQ(Model().index(0, 0, File(0)).data(Qt::AccessibleDescriptionRole).toString(),
            QString::fromUtf8(path.c_str()));
}

// Dotted lines join the file items at the root (the old style drew none), and
// a file item shows a page, not a folder.
TEST_F(SokuroJViewTest, LinesJoinTheItemsAndFileItemsShowAPage) {
  for (const char* name : {"/tmp/a.txt", "/tmp/b.txt"}) AddRecord(name, "S 0:x");
  view.OnUpdate(nullptr, 20);
  view.FlushPendingItems();
  ASSERT_EQ(FileCount(), 2);
  const QRect first = Tree().visualRect(File(0));
  const QRect second = Tree().visualRect(File(1));
  const int x = first.left() - Tree().indentation() / 2;
  const QImage image = Tree().viewport()->grab().toImage();
  const QRgb base = image.pixel(x, first.top());  // the line ends at the row's centre
  int marked = 0;
  for (int y = first.center().y() + 6; y <= second.center().y() - 6; ++y)
    marked += image.pixel(x, y) != base ? 1 : 0;
  EXPECT_GT(marked, 2) << "no line between the two file items";

  const QIcon icon = File(0).data(Qt::DecorationRole).value<QIcon>();
  EXPECT_EQ(icon.pixmap(16, 16).toImage(), QIcon(":/res/icons/file.svg").pixmap(16, 16).toImage());
}

// Each finding reads as its label, to the eye and to assistive technology
// (which takes an item's text as its name), with its file as the description;
// an EUC-JP finding has a picture of its own.
TEST_F(SokuroJViewTest, AFindingShowsItsLabelAndTheIconOfItsKind) {
  struct Case {
    int kind;
    std::string label;
    const char* shown;
    const char* icon;
    const char* selectedIcon;
  };
  const Case cases[] = {
      {CResultRecord::kKindShiftJis, "S 3:" + kSjis4, "S 3:日本語で", "finding", "finding-selected"},
      {CResultRecord::kKindUtf16Le, "U:0:" + kSjis4, "U:0:日本語で", "finding", "finding-selected"},
      {CResultRecord::kKindJis, "J:1:" + kSjis4, "J:1:日本語で", "finding", "finding-selected"},
      {CResultRecord::kKindEucJp, "E:5:" + kSjis4, "E:5:日本語で", "finding-eucjp",
       "finding-eucjp-selected"},
  };
  for (const Case& c : cases) AddRecord("/d/" + std::to_string(c.kind), c.label, c.kind);
  doc.OnFileScanned();
  ASSERT_EQ(FileCount(), 4);
  auto picture = [](const QString& name) {
    return QIcon(":/res/icons/" + name + ".svg").pixmap(16, 16).toImage();
  };
  for (int i = 0; i < 4; ++i) {
    const Case& c = cases[i];
    const QModelIndex finding = Model().index(0, 0, File(i));
    EXPECT_EQ(finding.data().toString(), QString::fromUtf8(c.shown));
    EXPECT_EQ(finding.data(Qt::AccessibleDescriptionRole).toString(), FileText(i));
    const QIcon icon = finding.data(Qt::DecorationRole).value<QIcon>();
    EXPECT_EQ(icon.pixmap(16, 16).toImage(), picture(c.icon)) << c.kind;
    EXPECT_EQ(icon.pixmap(16, 16, QIcon::Selected).toImage(), picture(c.selectedIcon)) << c.kind;
  }
  // The pictures are there, and an EUC-JP finding looks different in both states.
  EXPECT_NE(picture("finding"), picture("finding-eucjp"));
  EXPECT_NE(picture("finding-selected"), picture("finding-eucjp-selected"));
}

TEST_F(SokuroJViewTest, TheTreeIsAtLeastFiftyPixelsWide) {
  view.resize(30, 120);
  ASSERT_TRUE(QTest::qWaitFor([&] { return view.width() == 30; }, 2000));
  EXPECT_EQ(Tree().width(), 50);
  EXPECT_EQ(Tree().height(), 120);
  view.resize(300, 80);
  ASSERT_TRUE(QTest::qWaitFor([&] { return view.width() == 300; }, 2000));
  EXPECT_EQ(Tree().geometry(), QRect(0, 0, 300, 80));
}

TEST(SokuroJViewOwnershipTest, HitViewersCloseOneByOneAndAllWithTheView) {
  QPointer<QWidget> first = new QWidget, second = new QWidget, third = new QWidget;
  {
    CSokuroJView view;
    view.AddHitViewer(first);
    view.AddHitViewer(second);
    view.AddHitViewer(third);
    view.CloseHitViewer(second);
    EXPECT_EQ(view.HitViewerCount(), 2);
    QTest::qWait(0);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(second.isNull());
    EXPECT_FALSE(first.isNull());
  }
  EXPECT_TRUE(first.isNull());
  EXPECT_TRUE(third.isNull());
}

}  // namespace
