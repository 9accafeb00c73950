// The options dialog: what it shows on opening, editing the lists and the
// editor choice, and what "OK", "ｷｬﾝｾﾙ" and "初期設定" store.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTextLayout>
#include <QTextOption>
#include <QTimer>
#include <QUrl>
#include <fstream>
#include <set>
#include <sstream>

#include "engine/SokuroJDoc.h"
#include "frames/ChildFrame.h"
#include "frames/MainFrame.h"
#include "frames/OptionsDlg.h"
#include "res/Resource.h"
#include "tests/app/AppFixture.h"

namespace {

using List = std::vector<std::string>;

class OptionsDlgTest : public AppFixture {
 protected:
  static void Type(QLineEdit* box, const QString& text) {
    box->clear();
    QTest::keyClicks(box, text);
  }
  static List Entries(COptionsDlg& d, int id) { return COptionsDlg::Entries(d.List(id)); }
  static std::vector<bool> Checked(COptionsDlg& d) {
    std::vector<bool> checked;
    for (int id : {COptionsDlg::kExcludeId, COptionsDlg::kIncludeId, COptionsDlg::kNotepadId,
                   COptionsDlg::kAssociatedId, COptionsDlg::kNamedId})
      checked.push_back(d.Radio(id)->isChecked());
    return checked;
  }
  std::string StoredFile() {
    App().Settings().Sync();
    std::ifstream in(SettingsPath());
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
};

TEST_F(OptionsDlgTest, FirstOpeningShowsTheDefaults) {
  COptionsDlg d(App());
  EXPECT_EQ(d.windowTitle(), "オプション");
  EXPECT_EQ(Entries(d, COptionsDlg::kExcludeListId), (List{"EXE", "DLL", "BMP"}));
  EXPECT_EQ(Entries(d, COptionsDlg::kIncludeListId), (List{"[NULL]", "LOG", "TXT"}));
  EXPECT_EQ(Entries(d, COptionsDlg::kEditorListId), (List{"[NULL]", "LOG", "TXT"}));
  // "除外検索対象" and "メモ帳"; "指定" disabled.
  EXPECT_EQ(Checked(d), (std::vector<bool>{true, false, true, false, false}));
  EXPECT_FALSE(d.Radio(COptionsDlg::kNamedId)->isEnabled());
}

// Tab visits the controls in the order of the dialog's template, and no two
// controls overlap (the arrow buttons grew into each other by a pixel).
TEST_F(OptionsDlgTest, TabFollowsTheTemplateAndNoControlsOverlap) {
  COptionsDlg d(App());
  d.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
  const std::vector<int> order = {
      COptionsDlg::kExcludeId,    COptionsDlg::kIncludeId,    COptionsDlg::kExcludeListId,
      COptionsDlg::kToExcludeId,  COptionsDlg::kToIncludeId,  COptionsDlg::kIncludeListId,
      COptionsDlg::kEntryId,      COptionsDlg::kSkipBinaryId, COptionsDlg::kToEditorId,
      COptionsDlg::kNotepadId,    COptionsDlg::kAssociatedId, COptionsDlg::kNamedId,
      COptionsDlg::kEditorListId, COptionsDlg::kProgramId,    COptionsDlg::kBrowseId,
      COptionsDlg::kOkId,         COptionsDlg::kCancelId,     COptionsDlg::kDefaultsId};
  std::vector<QWidget*> controls;
  for (int id : order) {
    controls.push_back(d.findChild<QWidget*>(QString::number(id)));
    ASSERT_NE(controls.back(), nullptr) << id;
  }
  for (std::size_t i = 0; i + 1 < controls.size(); ++i) {
    QWidget* next = controls[i]->nextInFocusChain();
    while (next != controls[i + 1] && !(next->focusPolicy() & Qt::TabFocus) && next != controls[i])
      next = next->nextInFocusChain();
    EXPECT_EQ(next, controls[i + 1]) << order[i] << " -> " << next->objectName().toStdString();
  }
  for (std::size_t i = 0; i < controls.size(); ++i)
    for (std::size_t k = i + 1; k < controls.size(); ++k) {
      const QRect both = controls[i]->geometry() & controls[k]->geometry();
      EXPECT_TRUE(both.width() <= 1 || both.height() <= 1) << order[i] << " and " << order[k];
    }
  // The binary switch's text is not cut, and the dialog holds every control.
  QCheckBox* box = d.SkipBinaryBox();
  EXPECT_GE(box->width(), box->sizeHint().width());
  for (QWidget* control : controls) EXPECT_TRUE(d.rect().contains(control->geometry())) << control->objectName().toStdString();
}

// Qt breaks Japanese between any two letters; the label of the editor list
// breaks only between its words, and every line of it shows, inside the
// dialog and clear of the other controls. Its name is read whole.
TEST_F(OptionsDlgTest, TheEditorListsLabelBreaksOnlyBetweenWords) {
  COptionsDlg d(App());
  d.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
  auto* label = d.findChild<QLabel*>("-1", Qt::FindDirectChildrenOnly);
  ASSERT_NE(label, nullptr);
  const QString words = QStringLiteral("指定プログラムで開く拡張子の指定");
  EXPECT_EQ(label->accessibleName(), words);
  EXPECT_EQ(QString(label->text()).remove('\n'), words);
  // Where a line may end: after 指定, プログラムで, 開く, 拡張子の and 指定.
  const std::set<int> wordEnds = {2, 8, 10, 14, 16};
  // The lines as the label lays them out at its width, as QLabel does: its
  // line breaks first, then wrapping.
  QTextOption option;
  option.setWrapMode(QTextOption::WordWrap);
  int before = 0;
  qreal height = 0;
  std::vector<int> lineEnds;
  for (const QString& paragraph : label->text().split('\n')) {
    QTextLayout layout(paragraph, label->font());
    layout.setTextOption(option);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
      line.setLineWidth(label->contentsRect().width());
      lineEnds.push_back(before + line.textStart() + line.textLength());
      height += line.height();
    }
    layout.endLayout();
    before += static_cast<int>(paragraph.size());
  }
  EXPECT_GE(lineEnds.size(), 2u);  // the place is narrower than the whole text
  for (int end : lineEnds) {
    EXPECT_TRUE(wordEnds.count(end)) << "a line ends after " << words.left(end).toStdString();
  }
  EXPECT_LE(height, label->contentsRect().height());
  EXPECT_TRUE(d.rect().contains(label->geometry()));
  for (QWidget* other : d.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    if (other != label && other->isVisible()) {
      EXPECT_FALSE(label->geometry().intersects(other->geometry())) << other->objectName().toStdString();
    }
  }
}

// Tab stops once in each group of radio buttons, at its checked button, both
// ways round; the other buttons are left to the arrow keys.
TEST_F(OptionsDlgTest, TabEntersEachRadioGroupAtItsCheckedButton) {
  struct Case {
    int howSh, edType;
    const char* program;
  };
  for (const Case& c : {Case{1026, 1017, ""}, Case{1027, 1018, "/usr/bin/ed"}, Case{1027, 1019, "/usr/bin/ed"}}) {
    App().Settings().WriteInt(CSettings::kSettings, CSettings::kHowSh, c.howSh);
    App().Settings().WriteInt(CSettings::kSettings, CSettings::kEdType, c.edType);
    App().Settings().WriteString(CSettings::kSettings, CSettings::kEName, c.program);
    COptionsDlg d(App());
    d.show();
    d.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
    const std::vector<int> order = {c.howSh,
                                    COptionsDlg::kExcludeListId,
                                    COptionsDlg::kToExcludeId,
                                    COptionsDlg::kToIncludeId,
                                    COptionsDlg::kIncludeListId,
                                    COptionsDlg::kEntryId,
                                    COptionsDlg::kSkipBinaryId,
                                    COptionsDlg::kToEditorId,
                                    c.edType,
                                    COptionsDlg::kEditorListId,
                                    COptionsDlg::kProgramId,
                                    COptionsDlg::kBrowseId,
                                    COptionsDlg::kOkId,
                                    COptionsDlg::kCancelId,
                                    COptionsDlg::kDefaultsId};
    auto focused = [] { return QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toInt() : 0; };
    d.Button(COptionsDlg::kDefaultsId)->setFocus(Qt::OtherFocusReason);
    std::vector<int> forward, backward;
    for (std::size_t i = 0; i < order.size(); ++i) {
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
      forward.push_back(focused());
    }
    for (std::size_t i = 0; i < order.size(); ++i) {
      backward.insert(backward.begin(), focused());
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
    }
    EXPECT_EQ(forward, order) << c.howSh << " " << c.edType;
    EXPECT_EQ(backward, order) << c.howSh << " " << c.edType;
  }
}

// The arrow keys move through the group of the focused radio button, round
// at its ends and past a disabled button, and choose the button they reach:
// the dialog's choices follow, and "OK" stores them.
TEST_F(OptionsDlgTest, ArrowKeysMoveThroughARadioGroupAndChoose) {
  struct Step {
    Qt::Key key;
    int focused;  // and checked
    int howSh, edType;
  };
  const int exclude = COptionsDlg::kExcludeId, include = COptionsDlg::kIncludeId;
  const int notepad = COptionsDlg::kNotepadId, associated = COptionsDlg::kAssociatedId,
            named = COptionsDlg::kNamedId;
  auto walk = [](COptionsDlg& d, int start, const std::vector<Step>& steps) {
    d.Radio(start)->setFocus(Qt::OtherFocusReason);
    for (const Step& s : steps) {
      QTest::keyClick(QApplication::focusWidget(), s.key);
      QWidget* focus = QApplication::focusWidget();
      ASSERT_NE(focus, nullptr);
      EXPECT_EQ(focus->objectName().toInt(), s.focused) << "key " << s.key;
      EXPECT_TRUE(d.Radio(s.focused)->isChecked()) << s.focused;
      EXPECT_EQ(d.m_nHowSh, s.howSh);
      EXPECT_EQ(d.m_nEdType, s.edType);
    }
    std::vector<int> checked;
    for (int id : {1026, 1027, 1017, 1018, 1019})
      if (d.Radio(id)->isChecked()) checked.push_back(id);
    EXPECT_EQ(checked.size(), 2u);  // one in each group
  };
  {
    COptionsDlg d(App());  // no program: "指定" is disabled
    d.show();
    d.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
    walk(d, exclude,
         {{Qt::Key_Right, include, include, notepad},
          {Qt::Key_Right, exclude, exclude, notepad},
          {Qt::Key_Down, include, include, notepad},
          {Qt::Key_Up, exclude, exclude, notepad},
          {Qt::Key_Left, include, include, notepad}});
    walk(d, notepad,
         {{Qt::Key_Down, associated, include, associated},
          {Qt::Key_Down, notepad, include, notepad},
          {Qt::Key_Up, associated, include, associated},
          {Qt::Key_Left, notepad, include, notepad},
          {Qt::Key_Right, associated, include, associated}});
  }
  App().Settings().WriteString(CSettings::kSettings, CSettings::kEName, "/usr/bin/ed");
  COptionsDlg d(App());
  d.show();
  d.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
  walk(d, notepad,
       {{Qt::Key_Up, named, exclude, named},
        {Qt::Key_Down, notepad, exclude, notepad},
        {Qt::Key_Down, associated, exclude, associated},
        {Qt::Key_Right, named, exclude, named}});
  // Tab leaves the group, and Shift+Tab comes back to the button chosen.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  EXPECT_EQ(QApplication::focusWidget(), d.List(COptionsDlg::kEditorListId));
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
  EXPECT_EQ(QApplication::focusWidget(), d.Radio(named));
  d.Button(COptionsDlg::kOkId)->click();
  EXPECT_EQ(StoredSettings()->ReadInt(CSettings::kSettings, CSettings::kEdType, 0), named);
  EXPECT_EQ(App().m_nEdType, named);
}

// A modal dialog of one size: no minimize or maximize button, and neither
// resizing nor maximizing changes its size.
TEST_F(OptionsDlgTest, TheDialogIsModalWithAFixedSize) {
  COptionsDlg d(App());
  EXPECT_TRUE(d.isModal());
  const Qt::WindowFlags flags = d.windowFlags();
  EXPECT_EQ(d.windowType(), Qt::Dialog);
  EXPECT_TRUE(flags & Qt::WindowTitleHint);
  EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
  EXPECT_FALSE(flags & Qt::WindowMinimizeButtonHint);
  EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
  const QSize size = d.size();
  EXPECT_EQ(d.minimumSize(), size);
  EXPECT_EQ(d.maximumSize(), size);
  d.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
  d.resize(size * 2);
  EXPECT_EQ(d.size(), size);
  for (Qt::WindowState large : {Qt::WindowMaximized, Qt::WindowFullScreen}) {
    d.setWindowState(large);
    QTest::qWait(0);
    EXPECT_EQ(d.size(), size) << large;
    EXPECT_FALSE(d.windowState() & large) << large;
  }
}

// Program paths are shown as paths are everywhere: a name in code page 932
// reads as its Japanese text. "OK" without an edit stores the path's own
// bytes; an edited path is stored as the UTF-8 of its text; "参照" hands the
// chosen file's bytes on, whatever their encoding.
TEST_F(OptionsDlgTest, ProgramPathsInCodePage932AreShownDecodedAndStoredAsTheirBytes) {
  const std::string program = "/opt/\x83\x47\x83\x66\x83\x42\x83\x5e/ed";  // エディタ in code page 932
  auto storedProgram = [this] { return StoredSettings()->ReadString(CSettings::kSettings, "eName", "?"); };
  App().Settings().WriteString(CSettings::kSettings, CSettings::kEName, program);
  {
    COptionsDlg d(App());
    EXPECT_EQ(d.ProgramBox()->text(), QStringLiteral("/opt/エディタ/ed"));
    d.Button(COptionsDlg::kOkId)->click();
    EXPECT_EQ(storedProgram(), program);
  }
  {
    COptionsDlg d(App());
    d.ProgramBox()->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(d.ProgramBox(), Qt::Key_End);
    QTest::keyClicks(d.ProgramBox(), "2");
    d.Button(COptionsDlg::kOkId)->click();
    EXPECT_EQ(storedProgram(), "/opt/エディタ/ed2");
  }
  {
    COptionsDlg d(App());
    d.m_chooseProgram = [] { return QUrl(QStringLiteral("file:///usr/local/%83%47%83%66%83%42%83%5E/ed")); };
    d.Button(COptionsDlg::kBrowseId)->click();
    EXPECT_EQ(d.ProgramBox()->text(), QStringLiteral("/usr/local/エディタ/ed"));
    EXPECT_TRUE(d.Radio(COptionsDlg::kNamedId)->isEnabled());
    d.Button(COptionsDlg::kOkId)->click();
    EXPECT_EQ(storedProgram(), "/usr/local/\x83\x47\x83\x66\x83\x42\x83\x5e/ed");
  }
  {
    // A chooser closed without a choice changes nothing.
    COptionsDlg d(App());
    d.m_chooseProgram = [] { return QUrl(); };
    d.Button(COptionsDlg::kBrowseId)->click();
    EXPECT_EQ(d.ProgramBox()->text(), QStringLiteral("/usr/local/エディタ/ed"));
  }
}

TEST_F(OptionsDlgTest, ChosenFilesGiveTheirPathsBytes) {
  struct Case {
    QUrl url;
    std::string bytes;
  };
  for (const Case& c : {Case{QUrl(QStringLiteral("file:///opt/%82%A0/%E9diteur")), "/opt/\x82\xa0/\xe9" "diteur"},
                        Case{QUrl::fromLocalFile(QStringLiteral("/opt/My Ed/100%/エ#?")), "/opt/My Ed/100%/エ#?"},
                        Case{QUrl(QStringLiteral("https://example.org/ed")), ""},
                        Case{QUrl(), ""}})
    EXPECT_EQ(COptionsDlg::PathBytes(c.url), c.bytes) << c.url.toString().toStdString();
}

TEST_F(OptionsDlgTest, EntriesAreAddedUpperCaseOnTopAndTheEleventhPushesOneOut) {
  COptionsDlg d(App());
  Type(d.EntryBox(), "txt");
  d.Button(COptionsDlg::kToIncludeId)->click();
  EXPECT_EQ(Entries(d, COptionsDlg::kIncludeListId), (List{"TXT", "[NULL]", "LOG"}));
  EXPECT_EQ(d.EntryBox()->text(), "txt");  // the box keeps its text
  for (const char* ext : {"a", "b", "c", "d", "e", "f", "g", "h"}) {
    Type(d.EntryBox(), ext);
    d.Button(COptionsDlg::kToExcludeId)->click();
  }
  EXPECT_EQ(Entries(d, COptionsDlg::kExcludeListId),
            (List{"H", "G", "F", "E", "D", "C", "B", "A", "EXE", "DLL"}));  // BMP dropped out
  // The entry box passes 19 bytes at most, never half a character.
  d.EntryBox()->setText(QStringLiteral("日本語の拡張子です"));  // typed through an input method
  d.Button(COptionsDlg::kToEditorId)->click();
  EXPECT_EQ(Entries(d, COptionsDlg::kEditorListId).front(), "日本語の拡張");
  // An empty box adds nothing.
  d.EntryBox()->clear();
  d.Button(COptionsDlg::kToEditorId)->click();
  EXPECT_EQ(Entries(d, COptionsDlg::kEditorListId).size(), 4u);
}

TEST_F(OptionsDlgTest, DeletedEntriesLeaveEmptyPlacesStoredFromIndexZero) {
  COptionsDlg d(App());
  QListWidget* list = d.List(COptionsDlg::kExcludeListId);
  list->setCurrentRow(0);
  QTest::keyClick(list, Qt::Key_Delete);
  list->setCurrentRow(1);
  QTest::keyClick(list, Qt::Key_Delete);
  EXPECT_EQ(Entries(d, COptionsDlg::kExcludeListId), (List{"DLL"}));
  d.Radio(COptionsDlg::kIncludeId)->click();
  d.Radio(COptionsDlg::kAssociatedId)->click();
  d.Button(COptionsDlg::kOkId)->click();
  auto stored = StoredSettings();
  EXPECT_EQ(stored->ReadString(CSettings::kSettings, "nList0", "?"), "DLL");
  for (int i = 1; i < 10; ++i)
    EXPECT_EQ(stored->ReadString(CSettings::kSettings, "nList" + std::to_string(i), "?"), "") << i;
  EXPECT_EQ(stored->ReadString(CSettings::kSettings, "yList2", "?"), "TXT");
  EXPECT_EQ(stored->ReadInt(CSettings::kSettings, "HowSh", 0), 1027);
  EXPECT_EQ(stored->ReadInt(CSettings::kSettings, "EdType", 0), 1018);
  EXPECT_EQ(stored->ReadString(CSettings::kSettings, "eName", "?"), "");
  // The running program uses them at once.
  EXPECT_EQ(App().m_nHowSh, 1027);
  EXPECT_EQ(App().m_nEdType, 1018);
  EXPECT_EQ(App().m_nList[0], "DLL");
  EXPECT_EQ(App().m_nList[1], "");
}

TEST_F(OptionsDlgTest, TheNamedProgramChoiceNeedsAPath) {
  COptionsDlg d(App());
  QRadioButton* named = d.Radio(COptionsDlg::kNamedId);
  // "参照" fills the box and enables "指定" without choosing it.
  d.m_chooseProgram = [] { return QUrl::fromLocalFile(QStringLiteral("/opt/エディター/ed")); };
  d.Button(COptionsDlg::kBrowseId)->click();
  EXPECT_EQ(d.ProgramBox()->text(), QStringLiteral("/opt/エディター/ed"));
  EXPECT_TRUE(named->isEnabled());
  EXPECT_FALSE(named->isChecked());
  named->click();
  EXPECT_TRUE(named->isChecked());
  EXPECT_FALSE(d.Radio(COptionsDlg::kNotepadId)->isChecked());
  EXPECT_TRUE(d.Radio(COptionsDlg::kExcludeId)->isChecked());  // the other choice stays
  // Clearing the box while "指定" is chosen goes back to "メモ帳".
  d.ProgramBox()->selectAll();
  QTest::keyClick(d.ProgramBox(), Qt::Key_Backspace);
  EXPECT_FALSE(named->isEnabled());
  EXPECT_TRUE(d.Radio(COptionsDlg::kNotepadId)->isChecked());
  EXPECT_EQ(d.m_nEdType, 1017);
  // A click on the checked button keeps it checked.
  d.Radio(COptionsDlg::kNotepadId)->click();
  EXPECT_TRUE(d.Radio(COptionsDlg::kNotepadId)->isChecked());
}

TEST_F(OptionsDlgTest, StoredNamedChoiceWithoutAProgramOpensWithTheSimpleEditor) {
  App().Settings().WriteInt(CSettings::kSettings, CSettings::kEdType, 1019);
  COptionsDlg d(App());
  EXPECT_TRUE(d.Radio(COptionsDlg::kNotepadId)->isChecked());
  EXPECT_FALSE(d.Radio(COptionsDlg::kNamedId)->isEnabled());

  App().Settings().WriteString(CSettings::kSettings, CSettings::kEName, "/usr/bin/ed");
  App().Settings().WriteInt(CSettings::kSettings, CSettings::kHowSh, 1027);
  COptionsDlg again(App());
  EXPECT_TRUE(again.Radio(COptionsDlg::kNamedId)->isChecked());
  EXPECT_TRUE(again.Radio(COptionsDlg::kIncludeId)->isChecked());
  EXPECT_EQ(again.ProgramBox()->text(), "/usr/bin/ed");
}

TEST_F(OptionsDlgTest, DefaultsThenCancelChangeNothing) {
  App().Settings().WriteString(CSettings::kSettings, "nList0", "ZIP");
  App().Settings().WriteString(CSettings::kSettings, CSettings::kEName, "/usr/bin/ed");
  App().Settings().WriteInt(CSettings::kOption, CSettings::kSkipBinary, 0);
  const std::string before = StoredFile();
  COptionsDlg d(App());
  // The start wrote the default lists; the first place now holds ZIP.
  EXPECT_EQ(Entries(d, COptionsDlg::kExcludeListId), (List{"ZIP", "DLL", "BMP"}));
  EXPECT_FALSE(d.SkipBinaryBox()->isChecked());
  d.Button(COptionsDlg::kDefaultsId)->click();
  EXPECT_EQ(Entries(d, COptionsDlg::kExcludeListId), (List{"EXE", "DLL", "BMP"}));
  EXPECT_EQ(d.ProgramBox()->text(), "");
  EXPECT_FALSE(d.Radio(COptionsDlg::kNamedId)->isEnabled());
  EXPECT_TRUE(d.SkipBinaryBox()->isChecked());
  d.Button(COptionsDlg::kCancelId)->click();
  EXPECT_EQ(StoredFile(), before);
  EXPECT_EQ(d.result(), QDialog::Rejected);
  EXPECT_TRUE(App().m_bSkipBinary);  // as the program started; the stored 0 counts from the next start
}

// "OK" stores the binary switch and hands it to the running program; the
// next start and the next dialog read it back.
TEST_F(OptionsDlgTest, TheBinarySwitchRoundTripsThroughOkAndARestart) {
  auto stored = [this] { return StoredSettings()->ReadInt(CSettings::kOption, CSettings::kSkipBinary, -1); };
  {
    COptionsDlg d(App());
    EXPECT_TRUE(d.SkipBinaryBox()->isChecked());  // the default
    d.SkipBinaryBox()->click();
    d.Button(COptionsDlg::kOkId)->click();
  }
  EXPECT_EQ(stored(), 0);
  EXPECT_FALSE(App().m_bSkipBinary);
  Stop();
  Start();
  EXPECT_FALSE(App().m_bSkipBinary);
  COptionsDlg again(App());
  EXPECT_FALSE(again.SkipBinaryBox()->isChecked());
  QTest::keyClick(again.SkipBinaryBox(), Qt::Key_Space);  // ticked from the keyboard
  again.Button(COptionsDlg::kOkId)->click();
  EXPECT_EQ(stored(), 1);
  EXPECT_TRUE(App().m_bSkipBinary);
}

// A settings file written before the switch existed: binary files are left
// out, and the dialog shows it so.
TEST_F(OptionsDlgTest, AnOldSettingsFileOpensWithTheBinarySwitchOn) {
  Stop();
  std::ofstream(SettingsPath(), std::ios::trunc)
      << "[Settings]\nEdType=1017\nHowSh=1026\nnList0=EXE\nnList1=DLL\nyList0=[NULL]\nrList0=TXT\n";
  Start();
  EXPECT_TRUE(App().m_bSkipBinary);
  COptionsDlg d(App());
  EXPECT_TRUE(d.SkipBinaryBox()->isChecked());
  EXPECT_EQ(Entries(d, COptionsDlg::kExcludeListId), (List{"EXE", "DLL"}));  // the file was read
}

// A program path in Latin-1 and an extension in Shift_JIS: "OK" without
// touching them stores their own bytes, not the U+FFFD the boxes show.
TEST_F(OptionsDlgTest, OkKeepsStoredBytesInOtherEncodings) {
  const std::string program = "/opt/\xe9" "diteur";
  const std::string extension = "\x93\xfa";  // 日
  App().Settings().WriteString(CSettings::kSettings, CSettings::kEName, program);
  App().Settings().WriteString(CSettings::kSettings, "yList0", extension);
  COptionsDlg d(App());
  EXPECT_EQ(Entries(d, COptionsDlg::kIncludeListId).front(), extension);
  d.Radio(COptionsDlg::kNamedId)->click();
  d.Button(COptionsDlg::kOkId)->click();
  auto stored = StoredSettings();
  EXPECT_EQ(stored->ReadString(CSettings::kSettings, "eName", "?"), program);
  EXPECT_EQ(stored->ReadString(CSettings::kSettings, "yList0", "?"), extension);
  EXPECT_EQ(App().m_yList[0], extension);

  // A path typed over it is stored as typed.
  COptionsDlg again(App());
  Type(again.ProgramBox(), QStringLiteral("/usr/bin/ed"));
  again.Button(COptionsDlg::kOkId)->click();
  EXPECT_EQ(StoredSettings()->ReadString(CSettings::kSettings, "eName", "?"), "/usr/bin/ed");
}

TEST_F(OptionsDlgTest, OkFromTheMenuFiltersTheRunningScanFromTheNextFile) {
  TempTree folder;
  for (const char* name : {"a.txt", "b.txt", "c.csv", "d.csv"})
    folder.WriteFile(name, "x \x93\xfa\x96\x7b\x8c\xea\x82\xc5\n");
  CSokuroJDoc& doc = Frame().ActiveChild()->Document();
  App().IdleDriver().Stop();
  doc.StartScan(folder.Root(), nullptr);
  // Through the menu: the dialog is modal while the command runs.
  bool sawDialog = false;
  QTimer::singleShot(50, [&] {
    auto* d = qobject_cast<COptionsDlg*>(QApplication::activeModalWidget());
    if (!d) return;
    sawDialog = true;
    d->Radio(COptionsDlg::kIncludeId)->click();  // inclusion list: [NULL], LOG, TXT
    d->Button(COptionsDlg::kOkId)->click();
  });
  Frame().Execute(res::kIdOptions);
  ASSERT_TRUE(sawDialog);
  while (!doc.m_scanQueue.empty()) App().PumpScans();
  for (const CResultRecord& r : doc.m_scanResults)
    EXPECT_EQ(r.m_strFile.substr(r.m_strFile.size() - 4), ".txt") << r.m_strFile;
  EXPECT_EQ(doc.m_scanResults.size(), 2u);
}

}  // namespace
