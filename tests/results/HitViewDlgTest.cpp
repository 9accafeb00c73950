// The hit viewer on real files: moving the window, the step box, finding
// text, the caption, and files that change under it.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <unistd.h>

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include "engine/ScanEngine.h"
#include "engine/SokuroJDoc.h"
#include "results/HitViewDlg.h"
#include "results/SokuroJView.h"
#include "tests/app/AppFixture.h"
#include "tests/support/TempTree.h"

namespace {

const std::string kNihongo = "\x93\xfa\x96\x7b\x8c\xea";  // 日本語

class HitViewDlgTest : public ::testing::Test {
 protected:
  HitViewDlgTest() : doc(engine) { doc.AddView(&view); }
  // A viewer on `bytes` written to a file, at `offset`, of `kind`.
  CHitViewDlg* Open(const std::string& bytes, std::int64_t offset, int kind = 0,
                    const std::string& name = "f.txt") {
    const std::string path = tree.WriteFile(name, bytes);
    auto* viewer = new CHitViewDlg(&view, path, offset, kind);
    view.AddHitViewer(viewer);
    viewer->CreateViewer();
    return viewer;
  }
  static std::string Caption(CHitViewDlg* v) { return v->windowTitle().toStdString(); }
  static void Click(CHitViewDlg* v, int id) {
    v->findChild<QAbstractButton*>(QString::number(id))->click();
  }
  static std::string Bytes(char c, std::size_t n) { return std::string(n, c); }

  TempTree tree;
  CScanEngine engine;
  CSokuroJDoc doc;
  CSokuroJView view;
};

TEST_F(HitViewDlgTest, MovesByTheStepAndNeverBeyondEitherEnd) {
  // 4000 bytes; the finding at 600.
  CHitViewDlg* v = Open(Bytes('a', 600) + kNihongo + Bytes('b', 3394), 600);
  const std::string path = tree.Path("f.txt");
  EXPECT_EQ(Caption(v), path + " (S:600 + 3400)/ 4000");
  EXPECT_EQ(v->Cp932Text().substr(0, 6), kNihongo);
  EXPECT_EQ(v->StepBox()->text(), "300");

  Click(v, CHitViewDlg::kBackwardId);  // 300
  EXPECT_EQ(Caption(v), path + " (S:300 + 3500)/ 4000");
  Click(v, CHitViewDlg::kBackwardId);  // 0
  Click(v, CHitViewDlg::kBackwardId);  // stays at 0, counted from the finding
  EXPECT_EQ(Caption(v), path + " (S:0 + 3500)/ 4000");
  EXPECT_EQ(v->m_nDelta, -600);
  Click(v, CHitViewDlg::kForwardId);  // 300: 300 + 3500 <= 4000
  EXPECT_EQ(Caption(v), path + " (S:300 + 3500)/ 4000");
  Click(v, CHitViewDlg::kForwardId);  // 600 + 3500 > 4000: stays
  EXPECT_EQ(Caption(v), path + " (S:300 + 3500)/ 4000");
  Click(v, CHitViewDlg::kBackToHitId);
  EXPECT_EQ(Caption(v), path + " (S:600 + 3400)/ 4000");
  EXPECT_EQ(v->m_nDelta, 0);
}

TEST_F(HitViewDlgTest, AFindingAtTheStartStaysThereGoingBack) {
  CHitViewDlg* v = Open(kNihongo + Bytes('a', 100), 0);
  Click(v, CHitViewDlg::kBackwardId);
  EXPECT_EQ(v->m_nDelta, 0);
  EXPECT_EQ(Caption(v), tree.Path("f.txt") + " (S:0 + 106)/ 106");
  // Shorter than a window: it never moves forward either.
  Click(v, CHitViewDlg::kForwardId);
  EXPECT_EQ(v->m_nDelta, 0);
}

TEST_F(HitViewDlgTest, DecodesEachKind) {
  // UTF-16LE: each carriage return gets a line feed after it.
  std::string utf16;
  for (char16_t c : std::u16string(u"日本語\r\nです")) {
    utf16.push_back(static_cast<char>(c & 0xFF));
    utf16.push_back(static_cast<char>(c >> 8));
  }
  CHitViewDlg* u = Open(utf16, 0, 10, "u.txt");
  EXPECT_EQ(u->Cp932Text(), kNihongo + "\r\n\n\x82\xc5\x82\xb7");
  EXPECT_EQ(Caption(u), tree.Path("u.txt") + " (U:0 + 14)/ 14");
  EXPECT_EQ(u->TextBox()->toPlainText(), QStringLiteral("日本語\nです"));  // one line end on screen
  // JIS, starting at its escape.
  CHitViewDlg* j = Open("\x1b$BF|K\\8l\x1b(B ok", 0, 20, "j.txt");
  EXPECT_EQ(j->Cp932Text(), kNihongo + " ok");
  EXPECT_EQ(j->TextBox()->toPlainText(), QStringLiteral("日本語 ok"));
  EXPECT_EQ(Caption(j), tree.Path("j.txt") + " (J:0 + 15)/ 15");
}

TEST_F(HitViewDlgTest, AUtf16WindowKeepsTheFindingsParityWhateverTheStep) {
  // "ab" as UTF-16LE after one stray byte: the finding at the odd offset 1.
  std::string bytes = "x";
  for (int i = 0; i < 3000; ++i) bytes += std::string("a\0b\0", 4);
  CHitViewDlg* v = Open(bytes, 1, 10, "u.txt");
  v->StepBox()->setText("301");
  Click(v, CHitViewDlg::kForwardId);
  EXPECT_EQ(v->m_nDelta, 302);  // an even delta: byte 303 starts the unit "b"
  EXPECT_EQ(v->Cp932Text().substr(0, 4), "baba");
  v->StepBox()->setText("1000");
  Click(v, CHitViewDlg::kBackwardId);
  Click(v, CHitViewDlg::kBackwardId);  // clamped at the start, on the finding's parity
  EXPECT_EQ(v->m_nDelta, 0);
  EXPECT_EQ(Caption(v), tree.Path("u.txt") + " (U:1 + 3500)/ 12001");
}

TEST_F(HitViewDlgTest, AJisWindowMovedIntoTwoByteTextSkipsItsFirstByteWhenNeeded) {
  // Two-byte text long enough to move into: "日本" pairs after ESC $ B.
  std::string jis = "\x1b$B";
  for (int i = 0; i < 2000; ++i) jis += "F|K\\";
  jis += "\x1b(B end";
  CHitViewDlg* v = Open(jis, 0, 20, "j.txt");
  EXPECT_EQ(v->Cp932Text().substr(0, 4), "\x93\xfa\x96\x7b");
  // Pairs start at bytes 3, 5, 7, ...: a start of 4510 (5 steps of 902) is a
  // second byte, and the window's first escape, ESC ( B at 8003, lies at the
  // odd index 3493 of it: the first byte is skipped.
  v->StepBox()->setText("902");
  for (int i = 0; i < 5; ++i) Click(v, CHitViewDlg::kForwardId);
  EXPECT_EQ(Caption(v), tree.Path("j.txt") + " (J:4510 + 3500)/ 8010");
  const std::string text = v->Cp932Text();
  EXPECT_EQ(text.substr(0, 4), "\x93\xfa\x96\x7b");
  EXPECT_EQ(text.substr(text.size() - 4), " end");
}

TEST_F(HitViewDlgTest, StepBoxIsCheckedAndKeptBetweenOneAndAThousand) {
  CHitViewDlg* v = Open(Bytes('a', 5000), 0);
  struct Case {
    const char* typed;
    const char* message;  // empty: accepted
    const char* shown;
  } cases[] = {
      {"0", "", "1"},
      {"5000", "", "1000"},
      {"250", "", "250"},
      {"20000", "0 から 10000 までの整数を入力してください。", "250"},
      {"abc", "整数を入力してください。", "250"},
  };
  for (const Case& c : cases) {
    v->StepBox()->setText(c.typed);
    std::shared_ptr<AppFixture::BoxSeen> box;
    if (*c.message) box = AppFixture::AnswerNextBox(QMessageBox::Ok);
    Click(v, CHitViewDlg::kBackToHitId);
    if (box) {
      ASSERT_TRUE(AppFixture::WaitFor([&] { return box->seen; })) << c.typed;
      EXPECT_EQ(box->text, c.message);
      EXPECT_EQ(box->caption, "Sokuro");
    }
    EXPECT_EQ(v->StepBox()->text(), c.shown) << c.typed;
  }
  // The up-down control counts from the box's number, within 2 to 1000.
  v->StepBox()->setText("999");
  QTest::keyClick(v->StepBox(), Qt::Key_Up);
  QTest::keyClick(v->StepBox(), Qt::Key_Up);
  EXPECT_EQ(v->StepBox()->text(), "1000");
  v->StepBox()->setText("3");
  QTest::keyClick(v->StepBox(), Qt::Key_Down);
  QTest::keyClick(v->StepBox(), Qt::Key_Down);
  EXPECT_EQ(v->StepBox()->text(), "2");
}

TEST_F(HitViewDlgTest, FindSelectsExactlyTheMatchAndWrapsOnce) {
  CHitViewDlg* v = Open("x" + kNihongo + "abc " + kNihongo + "abc", 0);
  v->FindBox()->setText("abc");
  Click(v, CHitViewDlg::kFindNextId);
  EXPECT_EQ(v->TextBox()->textCursor().selectedText(), "abc");
  EXPECT_EQ(v->SelectedBytes(), "abc");
  EXPECT_EQ(v->TextBox()->textCursor().selectionStart(), 4);  // after "x日本語"
  Click(v, CHitViewDlg::kFindNextId);
  EXPECT_EQ(v->TextBox()->textCursor().selectionStart(), 11);
  Click(v, CHitViewDlg::kFindNextId);  // from the start again
  EXPECT_EQ(v->TextBox()->textCursor().selectionStart(), 4);
  // Japanese typed into the find box is searched as code page 932.
  v->FindBox()->setText(QStringLiteral("本語"));
  Click(v, CHitViewDlg::kFindNextId);
  EXPECT_EQ(v->TextBox()->textCursor().selectedText(), QStringLiteral("本語"));

  // A one-byte word only at the very first byte is found.
  v->FindBox()->setText("x");
  Click(v, CHitViewDlg::kFindNextId);
  EXPECT_EQ(v->TextBox()->textCursor().selectionStart(), 0);
  EXPECT_EQ(v->SelectedBytes(), "x");
  // Nothing: "NotFind" when the search did not begin at the start.
  v->FindBox()->setText("zzz");
  auto box = AppFixture::AnswerNextBox(QMessageBox::Ok);
  Click(v, CHitViewDlg::kFindNextId);
  ASSERT_TRUE(AppFixture::WaitFor([&] { return box->seen; }));
  EXPECT_EQ(box->text, "NotFind");
  EXPECT_EQ(box->caption, "Sokuro");
  // From the start, an empty find box does nothing at all.
  QTextCursor start = v->TextBox()->textCursor();
  start.setPosition(0);
  v->TextBox()->setTextCursor(start);
  v->FindBox()->clear();
  Click(v, CHitViewDlg::kFindNextId);
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(HitViewDlgTest, AFileThatWentAwayLeavesTheViewerAsItWas) {
  CHitViewDlg* v = Open(Bytes('a', 100) + kNihongo + Bytes('b', 4000), 100);
  const std::string caption = Caption(v);
  const std::string text = v->Cp932Text();
  std::remove(tree.Path("f.txt").c_str());
  Click(v, CHitViewDlg::kForwardId);
  Click(v, CHitViewDlg::kBackToHitId);
  EXPECT_EQ(Caption(v), caption);
  EXPECT_EQ(v->Cp932Text(), text);
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(HitViewDlgTest, SizesAndOffsetsBeyondTwoGigabytesKeepTheirValue) {
  // A sparse file of 3 GiB with text at 2.5 GiB.
  const std::string path = tree.Path("big.bin");
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT, 0644);
  ASSERT_GE(fd, 0);
  const std::int64_t offset = 2684354560LL;
  ASSERT_EQ(::pwrite(fd, kNihongo.data(), kNihongo.size(), offset), 6);
  ASSERT_EQ(::ftruncate(fd, 3221225472LL), 0);
  ::close(fd);
  auto* v = new CHitViewDlg(&view, path, offset, 0);
  view.AddHitViewer(v);
  v->CreateViewer();
  EXPECT_EQ(Caption(v), path + " (S:2684354560 + 3500)/ 3221225472");
  EXPECT_EQ(v->Cp932Text(), kNihongo);
  Click(v, CHitViewDlg::kForwardId);
  EXPECT_EQ(Caption(v), path + " (S:2684354860 + 3500)/ 3221225472");
}

TEST_F(HitViewDlgTest, ViewersMoveApartAndCloseThroughTheirView) {
  CHitViewDlg* a = Open(Bytes('a', 5000), 1000);
  QPointer<CHitViewDlg> b = Open(Bytes('a', 5000), 1000);
  Click(a, CHitViewDlg::kForwardId);
  EXPECT_EQ(a->m_nDelta, 300);
  EXPECT_EQ(b->m_nDelta, 0);
  // A new scan in the window leaves the viewers working.
  doc.StartScan(tree.Root(), nullptr);
  Click(b, CHitViewDlg::kBackwardId);
  EXPECT_EQ(b->m_nDelta, -300);
  // Enter never closes a viewer; Esc does, as the close box.
  QTest::keyClick(b, Qt::Key_Return);
  EXPECT_TRUE(b->isVisible());
  QTest::keyClick(b, Qt::Key_Escape);
  EXPECT_EQ(view.HitViewerCount(), 1);
  EXPECT_TRUE(QTest::qWaitFor([&] { return b.isNull(); }));
  a->close();
  EXPECT_EQ(view.HitViewerCount(), 0);
}

}  // namespace
