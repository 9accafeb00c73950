// The hit viewer on real files: moving the window, the step box, finding
// text, the caption, and files that change under it.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <unistd.h>

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <vector>

#include "engine/ScanEngine.h"
#include "engine/SokuroJDoc.h"
#include "platform/ShownPath.h"
#include "results/HitViewDlg.h"
#include "results/SokuroJView.h"
#include "tests/app/AppFixture.h"
#include "tests/support/Python.h"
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
  static std::string Caption(CHitViewDlg* v) { return v->Caption().toStdString(); }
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
  // EUC-JP, converted to code page 932; its CR LF is one line end on screen.
  CHitViewDlg* e = Open("\xc6\xfc\xcb\xdc\xb8\xec\r\nok", 0, 30, "e.txt");
  EXPECT_EQ(e->Cp932Text(), kNihongo + "\r\nok");
  EXPECT_EQ(e->TextBox()->toPlainText(), QStringLiteral("日本語\nok"));
  EXPECT_EQ(Caption(e), tree.Path("e.txt") + " (E:0 + 10)/ 10");
}

// An EUC-JP window shows what Python's decoder makes of the same bytes, from
// the first whole character on, also when the viewer opens or steps into the
// middle of a kanji or a half-width katakana.
TEST_F(HitViewDlgTest, AnEucJpWindowReadsAsPythonDecodesIt) {
  // 80 lines of 53 bytes: "memo " 0-4, 日本語の文章です。 5-22, ｶﾀｶﾅ (two bytes
  // each) 23-30, も少し。 31-38, LF 39, "English 123" CR LF 40-52.
  const std::string utf8 = tree.WriteFile(
      "line.txt", "memo 日本語の文章です。ｶﾀｶﾅも少し。\nEnglish 123\r\n");
  const std::string path = tree.Path("e.txt");
  const std::optional<std::string> written = RunPython(
      "import sys; open(sys.argv[2], \"wb\").write(open(sys.argv[1], encoding=\"utf-8\", newline=\"\").read()"
      ".encode(\"euc_jp\") * 80)",
      {utf8, path});
  if (!written) GTEST_SKIP() << "python3 with its euc_jp codec is needed";
  struct Case {
    std::int64_t opened;  // the offset the viewer opens at
    int step;             // one step forward from there, 0: none
    std::int64_t start;   // the window's start
    std::int64_t decodedFrom;
  } cases[] = {
      {5, 0, 5, 5},            // the first kanji
      {6, 0, 6, 7},            // inside 日: the run to ｶ is odd
      {24, 0, 24, 25},         // the second byte of ｶ
      {5, 321, 326, 327},      // stepped into 本 of line 6
      {326, -321, 5, 5},       // and back
      {45, 0, 45, 45},         // ASCII
  };
  for (const Case& c : cases) {
    auto* v = new CHitViewDlg(&view, path, c.opened, 30);
    view.AddHitViewer(v);
    v->CreateViewer();
    if (c.step != 0) {
      v->StepBox()->setText(QString::number(std::abs(c.step)));
      Click(v, c.step > 0 ? CHitViewDlg::kForwardId : CHitViewDlg::kBackwardId);
    }
    EXPECT_EQ(Caption(v), path + " (E:" + std::to_string(c.start) + " + 3500)/ 4240") << c.opened;
    // The window's last character may be cut off: the viewer leaves it out,
    // as the decoder ignoring errors does at the end of valid text.
    const std::optional<std::string> expected = RunPython(
        "import sys; b = open(sys.argv[1], \"rb\").read()[int(sys.argv[2]):int(sys.argv[3])]; "
        "sys.stdout.buffer.write(b.decode(\"euc_jp\", \"ignore\").replace(\"\\r\\n\", \"\\n\")"
        ".encode(\"utf-8\"))",
        {path, std::to_string(c.decodedFrom), std::to_string(c.start + 3500)});
    ASSERT_TRUE(expected);
    EXPECT_EQ(v->TextBox()->toPlainText().toStdString(), *expected) << c.opened << " " << c.step;
    // The find box searches the decoded text and selects exactly the match.
    v->FindBox()->setText(QStringLiteral("少し"));
    Click(v, CHitViewDlg::kFindNextId);
    EXPECT_EQ(v->TextBox()->textCursor().selectedText(), QStringLiteral("少し")) << c.opened;
    EXPECT_EQ(v->SelectedBytes(), "\x8f\xad\x82\xb5") << c.opened;
    v->close();
  }
}

// In a line of kanji and kana without a byte of ASCII, a window moved by an
// odd step starts inside a character; the viewer shows the text from the next
// character on, as Python decodes it, and keeps the window's own start and
// length in the caption. The file starts with JIS X 0212 丂 (three bytes), so
// the characters after it start at odd offsets; the finding is one of them.
TEST_F(HitViewDlgTest, AnEucJpWindowInALineWithoutAsciiStartsAtAWholeCharacter) {
  std::string line = "丂";
  for (int i = 0; i < 120; ++i)
    line += "吾輩は猫である。名前はまだ無い。どこで生れたかとんと見当がつかぬ。";
  const std::string utf8 = tree.WriteFile("line.txt", line);
  const std::string path = tree.Path("e.txt");
  const std::optional<std::string> written = RunPython(
      "import sys; open(sys.argv[2], \"wb\").write(open(sys.argv[1], encoding=\"utf-8\").read()"
      ".encode(\"euc_jp\"))",
      {utf8, path});
  if (!written) GTEST_SKIP() << "python3 with its euc_jp codec is needed";
  const std::int64_t hit = 3001;
  auto* v = new CHitViewDlg(&view, path, hit, 30);
  view.AddHitViewer(v);
  v->CreateViewer();
  const std::pair<int, int> moves[] = {
      {CHitViewDlg::kForwardId, 301}, {CHitViewDlg::kForwardId, 7}, {CHitViewDlg::kBackwardId, 999},
      {CHitViewDlg::kBackwardId, 7}, {CHitViewDlg::kForwardId, 999}};
  std::int64_t start = hit;
  for (const auto& [id, step] : moves) {
    v->StepBox()->setText(QString::number(step));
    Click(v, id);
    start += id == CHitViewDlg::kForwardId ? step : -step;
    EXPECT_EQ(Caption(v), path + " (E:" + std::to_string(start) + " + 3500)/ 7923") << start;
    // The expected text from the first character that starts at or after the
    // window's start, the characters found by decoding the whole file.
    const std::optional<std::string> expected = RunPython(
        "import sys; d = open(sys.argv[1], \"rb\").read(); s, p = int(sys.argv[2]), 0\n"
        "for c in d.decode(\"euc_jp\"):\n"
        "    if p >= s: break\n"
        "    p += len(c.encode(\"euc_jp\"))\n"
        "t = d[p:s + 3500].decode(\"euc_jp\", \"ignore\").replace(\"丂\", \"?\")\n"
        "sys.stdout.buffer.write(t.encode())",
        {path, std::to_string(start)});
    ASSERT_TRUE(expected);
    EXPECT_EQ(v->TextBox()->toPlainText().toStdString(), *expected) << start;
  }
  v->close();
}

// A UTF-16 window stays on the finding's byte parity: one byte off, every
// unit would pair the high byte of one character with the low byte of the
// next. Going back past the start of the file stops at byte 1 for a finding
// at an odd offset, and the text still reads as it should.
TEST_F(HitViewDlgTest, AUtf16WindowKeepsTheFindingsParityWhateverTheStep) {
  struct Case {
    std::string before;     // the bytes before the finding
    std::string firstStart;  // the caption's start at the beginning of the file
    std::string textThere;  // what the window shows from there
  } cases[] = {
      {"x", "1", "abab"},                       // a stray byte: the finding at 1
      {std::string("x\0", 2), "0", "xaba"},  // a whole unit: the finding at 2
  };
  for (const Case& c : cases) {
    std::string bytes = c.before;
    for (int i = 0; i < 3000; ++i) bytes += std::string("a\0b\0", 4);
    const std::string size = std::to_string(bytes.size());
    CHitViewDlg* v = Open(bytes, static_cast<std::int64_t>(c.before.size()), 10, "u.txt");
    v->StepBox()->setText("301");
    Click(v, CHitViewDlg::kForwardId);
    EXPECT_EQ(v->m_nDelta, 302) << c.firstStart;  // even: the window starts at the unit "b"
    EXPECT_EQ(v->Cp932Text().substr(0, 4), "baba") << c.firstStart;
    v->StepBox()->setText("1000");
    Click(v, CHitViewDlg::kBackwardId);
    Click(v, CHitViewDlg::kBackwardId);  // clamped at the start, on the finding's parity
    EXPECT_EQ(Caption(v), tree.Path("u.txt") + " (U:" + c.firstStart + " + 3500)/ " + size);
    EXPECT_EQ(v->m_nDelta, std::stoll(c.firstStart) - static_cast<std::int64_t>(c.before.size()));
    EXPECT_EQ(v->Cp932Text().substr(0, 4), c.textThere) << c.firstStart;
    EXPECT_TRUE(v->TextBox()->toPlainText().startsWith(QString::fromStdString(c.textThere)))
        << v->TextBox()->toPlainText().left(8).toStdString();
    v->close();
  }
}

// Assistive technology meets each viewer as a dialog named by its caption,
// and the name follows the caption as the window moves.
TEST_F(HitViewDlgTest, ScreenReadersReadTheCaptionAsTheDialogsName) {
  CHitViewDlg* v = Open(Bytes('a', 600) + kNihongo + Bytes('b', 4394), 600);
  const std::string path = tree.Path("f.txt");
  QAccessibleInterface* face = QAccessible::queryAccessibleInterface(v);
  ASSERT_NE(face, nullptr);
  EXPECT_EQ(face->role(), QAccessible::Dialog);
  EXPECT_EQ(face->text(QAccessible::Name).toStdString(), path + " (S:600 + 3500)/ 5000");
  const std::pair<int, const char*> moves[] = {{CHitViewDlg::kBackwardId, " (S:300 + 3500)/ 5000"},
                                               {CHitViewDlg::kBackwardId, " (S:0 + 3500)/ 5000"},
                                               {CHitViewDlg::kForwardId, " (S:300 + 3500)/ 5000"},
                                               {CHitViewDlg::kBackToHitId, " (S:600 + 3500)/ 5000"}};
  for (const auto& [id, caption] : moves) {
    Click(v, id);
    EXPECT_EQ(Caption(v), path + caption) << id;
    EXPECT_EQ(face->text(QAccessible::Name).toStdString(), path + caption) << id;
  }
  // The viewer's parts stay inside it for the reader.
  QAccessibleInterface* text = QAccessible::queryAccessibleInterface(v->TextBox());
  ASSERT_NE(text, nullptr);
  ASSERT_NE(text->parent(), nullptr);
  EXPECT_EQ(text->parent()->object(), v);
  v->close();
}

// A long path would push the kind, start, length and size off the title bar:
// the window title loses the middle of the path instead, at the default width
// and after each move, and shows all once the window is wide enough; the
// caption and the accessible name keep the whole path.
TEST_F(HitViewDlgTest, ALongPathLosesItsMiddleInTheTitleButNotTheWindowsPlace) {
  std::string folder;
  for (int i = 0; i < 6; ++i) folder += "\x83\x68\x83\x4c\x83\x85\x83\x81\x83\x93\x83\x67 folder/";  // ドキュメント
  tree.MakeDir(folder);
  CHitViewDlg* v = Open(Bytes('a', 600) + kNihongo + Bytes('b', 3394), 600, 0, folder + "f.txt");
  const QString path = QString::fromStdString(ShownPath(tree.Path(folder + "f.txt")));
  const QFontMetrics metrics(QFontDatabase::systemFont(QFontDatabase::TitleFont));
  ASSERT_GT(metrics.horizontalAdvance(path), v->width());  // too long for the window as it opens
  for (const auto& [id, tail] : {std::pair<int, QString>{0, " (S:600 + 3400)/ 4000"},
                                 {CHitViewDlg::kBackwardId, " (S:300 + 3500)/ 4000"}}) {
    if (id) Click(v, id);
    const QString title = v->windowTitle();
    EXPECT_TRUE(title.endsWith(tail)) << title.toStdString();
    EXPECT_TRUE(title.contains(QChar(0x2026))) << title.toStdString();  // …
    EXPECT_TRUE(path.startsWith(title.left(title.indexOf(QChar(0x2026))))) << title.toStdString();
    EXPECT_LT(metrics.horizontalAdvance(title), v->width());
    EXPECT_EQ(v->Caption(), path + tail);
    EXPECT_EQ(v->accessibleName(), path + tail);
  }
  v->resize(metrics.horizontalAdvance(v->Caption()) + 400, v->height());
  EXPECT_EQ(v->windowTitle(), v->Caption());
  v->close();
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
