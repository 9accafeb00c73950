// Every text the desktop program shows so far, written out here as the user
// reads it: menus, tool tips, status bar prompts, captions and dialog texts.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QMdiArea>
#include <QSplitter>
#include <QToolBar>
#include <QTreeView>
#include <algorithm>
#include <cstdlib>
#include <map>

#include "app/AboutDlg.h"
#include "engine/SokuroJDoc.h"
#include "folders/FvFile.h"
#include "frames/ChildFrame.h"
#include "frames/MainFrame.h"
#include "frames/OptionsDlg.h"
#include "res/Resource.h"
#include "res/Resources.h"
#include "results/HitViewDlg.h"
#include "results/SokuroJView.h"
#include "tests/app/AppFixture.h"

namespace {

struct ItemText {
  int id;
  const char* text;       // the menu item, as written in the menu resource
  const char* statusTip;  // shown in the message pane while it is pointed at
};

struct PopupText {
  const char* title;
  std::vector<ItemText> items;  // id 0: a separator
};

const std::vector<PopupText> kMainMenu = {
    {"ﾌｧｲﾙ(&F)",
     {{57600, "新規作成(&N)\tCtrl+N", "新規作成"},
      {0, "", ""},
      {32779, "レジスリー削除終了", "レジスリー削除終了"},
      {57665, "ｱﾌﾟﾘｹｰｼｮﾝの終了(&X)", "ｱﾌﾟﾘｹｰｼｮﾝを終了"}}},
    {"表示(&V)",
     {{59392, "ﾂｰﾙ ﾊﾞｰ(&T)", "ﾂｰﾙ ﾊﾞｰの表示/非表示"},
      {59393, "ｽﾃｰﾀｽ ﾊﾞｰ(&S)", "ｽﾃｰﾀｽ ﾊﾞｰの表示/非表示"}}},
    {"オプション", {{32780, "オプション", "オプション"}}},
    {"ﾍﾙﾌﾟ(&H)",
     {{57664, "ﾊﾞｰｼﾞｮﾝ情報(SokuroJ)(&A)...", "ﾌﾟﾛｸﾞﾗﾑの情報、ﾊﾞｰｼﾞｮﾝそして著作権を表示"},
      {32777, "取扱説明", "取扱説明"}}},
};

const std::vector<PopupText> kChildMenu = {
    {"ﾌｧｲﾙ(&F)",
     {{57600, "新規作成(&N)\tCtrl+N", "新規作成"},
      {32774, "アプリケーションから開く", "アプリケーションから開く"},
      {32771, "フォルダーへ行く", "選択されたフォルダーへ行く"},
      {0, "", ""},
      {32779, "レジスリー削除終了", "レジスリー削除終了"},
      {57665, "ｱﾌﾟﾘｹｰｼｮﾝの終了(&X)", "ｱﾌﾟﾘｹｰｼｮﾝを終了"}}},
    {"表示(&V)",
     {{59392, "ﾂｰﾙ ﾊﾞｰ(&T)", "ﾂｰﾙ ﾊﾞｰの表示/非表示"},
      {59393, "ｽﾃｰﾀｽ ﾊﾞｰ(&S)", "ｽﾃｰﾀｽ ﾊﾞｰの表示/非表示"},
      {0, "", ""},
      {32776, "選択を表示", "選択を表示"},
      {32783, "展開", "展開"},
      {32784, "省略", "省略"},
      {0, "", ""},
      {32787, "全て展開", "全て展開"},
      {32788, "全て省略", "全て省略"}}},
    {"ｳｨﾝﾄﾞｳ(&W)",
     {{57650, "重ねて表示(&C)", "ｳｨﾝﾄﾞｳを重ねて表示"},
      {57651, "並べて表示(&T)", "ｳｨﾝﾄﾞｳを上下に並べて表示"},
      {57649, "ｱｲｺﾝの整列(&A)", "ｱｲｺﾝを整列"}}},
    {"オプション", {{32780, "オプション", "オプション"}}},
    {"ﾍﾙﾌﾟ(&H)",
     {{57664, "ﾊﾞｰｼﾞｮﾝ情報 (&A)...", "ﾌﾟﾛｸﾞﾗﾑの情報、ﾊﾞｰｼﾞｮﾝそして著作権を表示"},
      {32777, "取扱説明", "取扱説明"}}},
};

struct ButtonText {
  int id;  // 0: a separator
  const char* toolTip;
  const char* statusTip;
};

const std::vector<ButtonText> kToolBar = {
    {57600, "新規", "新規作成"},
    {32774, "結果を開く", "アプリケーションから開く"},
    {32771, "フォルダーへ行く", "選択されたフォルダーへ行く"},
    {0, "", ""},
    {32787, "全て展開", "全て展開"},
    {32788, "全て省略", "全て省略"},
    {0, "", ""},
    {57650, "重ねて表示", "ｳｨﾝﾄﾞｳを重ねて表示"},
    {57651, "上下に並べて表示", "ｳｨﾝﾄﾞｳを上下に並べて表示"},
    {0, "", ""},
    {57664, "ﾊﾞｰｼﾞｮﾝ情報", "ﾌﾟﾛｸﾞﾗﾑの情報、ﾊﾞｰｼﾞｮﾝそして著作権を表示"},
};

// The folder view's controls by object name. A control with a text of its own
// has no accessible name: a screen reader reads it the text.
struct ControlText {
  const char* objectName;
  const char* className;
  const char* text;
  const char* accessibleName;
  const char* accessibleDescription;
};

const std::vector<ControlText> kFolderView = {
    {"1005", "QCheckBox", "サブフォルダーも探す", "", ""},
    {"1007", "QPushButton", "中止", "", "検索を中止します。見つかった結果は残ります"},
    {"1004", "QComboBox", "", "フォルダーの履歴", ""},
    {"1003", "QTreeWidget", "", "フォルダーの木", ""},
};

// The hit viewer's controls as it opens: the buttons' symbols are read out by
// their accessible names; the step box shows the first step.
const std::vector<ControlText> kHitViewer = {
    {"1001", "QPushButton", "↑", "前へ移動", ""},
    {"1002", "QPushButton", "↓", "次へ移動", ""},
    {"1005", "QLineEdit", "300", "移動するバイト数", ""},
    {"1007", "QToolButton", "", "バイト数を増やす", ""},
    {"1007-down", "QToolButton", "", "バイト数を減らす", ""},
    {"1004", "QPushButton", "○", "ヒット位置に戻る", ""},
    {"1011", "QLineEdit", "", "検索する文字列", ""},
    {"1012", "QPushButton", "▽", "次を検索", ""},
    {"1006", "QPushButton", "⇒", "ファイルを開く", ""},
    {"1003", "QPlainTextEdit", "", "ファイルの内容", ""},
};

// The options dialog: the arrows and the boxes and lists, which have no text
// of their own, are read out by their accessible names.
const std::vector<ControlText> kOptionsDialog = {
    {"1026", "QRadioButton", "除外検索対象", "", ""},
    {"1027", "QRadioButton", "指定検索対象", "", ""},
    {"1012", "QListWidget", "", "除外検索対象の拡張子", ""},
    {"1010", "QPushButton", "<==", "除外検索対象の拡張子に追加", ""},
    {"1015", "QPushButton", "==>", "指定検索対象の拡張子に追加", ""},
    {"1016", "QListWidget", "", "指定検索対象の拡張子", ""},
    {"1011", "QLineEdit", "", "拡張子", ""},
    {"1028", "QCheckBox", "バイナリ形式のファイルを読まない", "",
     "プログラム、ライブラリ、画像、音声、動画、圧縮ファイル、フォントなど、文字を持たない形式のファイルは調べません"},
    {"1023", "QPushButton", "↓\n↓", "指定プログラムで開く拡張子に追加", ""},
    {"1017", "QRadioButton", "メモ帳", "", ""},
    {"1018", "QRadioButton", "関連付", "", ""},
    {"1019", "QRadioButton", "指定", "", ""},
    {"1024", "QListWidget", "", "指定プログラムで開く拡張子", ""},
    {"-1", "QLabel", "指定プログラムで開く拡張子の指定", "指定プログラムで開く拡張子の指定", ""},
    {"1020", "QLineEdit", "", "指定プログラム", ""},
    {"1021", "QPushButton", "参照", "", ""},
    {"1", "QPushButton", "OK", "", ""},
    {"2", "QPushButton", "ｷｬﾝｾﾙ", "", ""},
    {"1025", "QPushButton", "初期設定", "", ""},
};

// The three lists as the dialog first shows them, from the top.
struct ListText {
  const char* objectName;
  QStringList entries;
};

const std::vector<ListText> kOptionsLists = {
    {"1012", {"EXE", "DLL", "BMP"}},
    {"1016", {"[NULL]", "LOG", "TXT"}},
    {"1024", {"[NULL]", "LOG", "TXT"}},
};

// The context menus of the two columns (menus 106 and 105): no prompts of
// their own.
struct CommandText {
  int id;
  const char* text;
};

struct ContextMenuText {
  int pane;  // the column: 0 the folder view, 1 the results view
  const res::MenuPopup& (*resource)();
  const char* accessibleName;
  std::vector<CommandText> items;
};

const std::vector<ContextMenuText> kContextMenus = {
    {0, res::FolderMenu, "フォルダーのメニュー", {{32771, "フォルダーへ行く"}}},
    {1, res::ResultsMenu, "検索結果のメニュー",
     {{32784, "省略"}, {32783, "展開"}, {32774, "結果を開く"}, {32776, "選択を表示"}}},
};

// Files with one finding each, and the caption of a hit viewer on it after
// the file's path: the kind's letter, the window's start and length, the size.
const std::string kSjisFile = "abc\x93\xfa\x96\x7b\x8c\xea\x82\xc5\x82\xb7";  // abc日本語です
const std::string kJisFile = "x\x1b$BF|K\\8l$G$9\x1b(B\n";                  // x日本語です
const std::string kUtf16File("\xe5\x65\x2c\x67\x9e\x8a\x67\x30\x59\x30\r\0\n\0", 14);
const std::string kEucJpFile = "abc\xc6\xfc\xcb\xdc\xb8\xec\xa4\xc7\xa4\xb9";  // abc日本語です

struct CaptionText {
  const char* file;
  const std::string& bytes;
  const char* caption;  // after the path
};

const std::vector<CaptionText> kHitCaptions = {
    {"s.txt", kSjisFile, " (S:3 + 10)/ 13"},
    {"j.txt", kJisFile, " (J:1 + 17)/ 18"},
    {"u.dat", kUtf16File, " (U:0 + 14)/ 14"},
    {"e.txt", kEucJpFile, " (E:3 + 10)/ 13"},
};

// The label of the one finding of each kind in the results tree: the kind's
// tag with the offset, then the excerpt.
struct LabelText {
  const char* file;
  std::string bytes;
  const char* label;
};

const std::vector<LabelText> kFindingLabels = {
    {"s.txt", kSjisFile, "S 3:日本語です"},
    {"j.txt", "x\x1b$BF|K\\8l$G$9\x1b(B!", "J:1:日本語です!"},
    {"u.dat", std::string("\xe5\x65\x2c\x67\x9e\x8a\x67\x30\x59\x30!\0", 12), "U:0:日本語です!"},
    {"e.txt", kEucJpFile + "\r\n", "E:3:日本語です^M^J"},
};

// The hit viewer's messages: the step box checked as a button hands the focus
// to the text, and a word not found after the cursor nor from the start.
struct ViewerMessage {
  const char* step;
  const char* find;
  int button;
  const char* text;
};

const std::vector<ViewerMessage> kViewerMessages = {
    {"abc", "", 1004, "整数を入力してください。"},
    {"20000", "", 1004, "0 から 10000 までの整数を入力してください。"},
    {"300", "zzz", 1012, "NotFind"},
};

// The manual's messages, with no program that could start: whether the
// program's folder is known, the desktop entry for web pages ("": none).
struct ManualMessage {
  bool folderKnown;
  const char* browserEntry;
  const char* text;
};

const std::vector<ManualMessage> kManualMessages = {
    {true, "", "実行ファイル検索に失敗しました。ERR 2\nメモ帳で開きますか？"},
    {true, "[Desktop Entry]\nType=Application\nName=n\n",
     "実行ファイル検索に失敗しました。ERR 3\nメモ帳で開きますか？"},
    {false, "", "ファイルが見つかりません"},
};

// The two questions of "レジスリー削除終了", answered so that nothing is
// deleted: No to the first (do not cancel), then No to the second.
struct QuestionText {
  QMessageBox::StandardButton answer;
  const char* caption;
  const char* text;
};

const std::vector<QuestionText> kDeleteAndExitQuestions = {
    {QMessageBox::No, "Sokuro",
     "Sokuroの使用しているレジストリーを削除して終了する機能です。"
     "レジストリーを削除するとSokuroの動作状況が変化します。\n"
     "この操作を中止しますか？"},
    {QMessageBox::No, "レジストリーを削除",
     "レジストリーを削除して終了します。\n\n"
     "レジストリーを削除すると\n Sokuroの動作状況が変化します。\n\n"
     "レジストリーを削除して、終了して良いのですね？\n"},
};

// A private desktop while it lives: a PATH without programs and a file-type
// database of its own, so that nothing outside the test can start.
class PrivateDesktop {
 public:
  explicit PrivateDesktop(TempTree& tree) : m_tree(tree) {
    for (const char* name : kVariables)
      if (const char* value = std::getenv(name)) m_saved[name] = value;
    m_tree.WriteFile("bin/.keep", "");
    m_tree.Symlink("/usr/share/mime", "share/mime");
    setenv("PATH", m_tree.Path("bin").c_str(), 1);
    setenv("XDG_CONFIG_HOME", m_tree.Path("config").c_str(), 1);
    setenv("XDG_CONFIG_DIRS", m_tree.Path("etc").c_str(), 1);
    setenv("XDG_DATA_HOME", m_tree.Path("home").c_str(), 1);
    setenv("XDG_DATA_DIRS", m_tree.Path("share").c_str(), 1);
    setenv("XDG_CURRENT_DESKTOP", "", 1);
  }
  ~PrivateDesktop() {
    for (const char* name : kVariables) {
      const auto it = m_saved.find(name);
      if (it != m_saved.end()) setenv(name, it->second.c_str(), 1);
      else unsetenv(name);
    }
  }
  // Makes the entry `id` the default application for `type`.
  void Register(const std::string& id, const std::string& entry, const std::string& type) {
    m_tree.WriteFile("share/applications/" + id, entry);
    m_tree.WriteFile("config/mimeapps.list", "[Default Applications]\n" + type + "=" + id + "\n");
  }

 private:
  static constexpr const char* kVariables[] = {"XDG_CONFIG_HOME", "XDG_CONFIG_DIRS", "XDG_DATA_HOME",
                                               "XDG_DATA_DIRS", "XDG_CURRENT_DESKTOP", "PATH"};
  TempTree& m_tree;
  std::map<std::string, std::string> m_saved;
};

class TextsTest : public AppFixture {
 protected:
  // Scans are stepped by hand (ScanFiles), and the first panes are read
  // before any idle period has run.
  bool ReadsInTurn() const override { return true; }
  void ExpectMenu(const QList<QMenu*>& menus, const std::vector<PopupText>& expected) {
    ASSERT_EQ(menus.size(), static_cast<int>(expected.size()));
    for (std::size_t m = 0; m < expected.size(); ++m) {
      QMenu* menu = menus[static_cast<int>(m)];
      EXPECT_EQ(menu->title(), QString::fromUtf8(expected[m].title));
      const QList<QAction*> actions = menu->actions();
      // The window menu ends with the list of open windows (one here).
      const bool windowMenu =
          std::any_of(expected[m].items.begin(), expected[m].items.end(),
                      [](const ItemText& item) { return item.id == res::kIdWindowCascade; });
      const int listed = windowMenu ? static_cast<int>(Frame().ChildFrames().size()) + 1 : 0;
      ASSERT_EQ(actions.size(), static_cast<int>(expected[m].items.size()) + listed) << expected[m].title;
      for (int i = 0; i < listed; ++i) {
        QAction* action = actions[static_cast<int>(expected[m].items.size()) + i];
        if (i == 0) {
          EXPECT_TRUE(action->isSeparator());
          continue;
        }
        EXPECT_EQ(action->text(), QStringLiteral("&%1 %2").arg(i).arg(Frame().ChildFrames()[i - 1]->windowTitle()));
        EXPECT_EQ(action->statusTip(), "このウィンドウをアクティブにします");
      }
      for (std::size_t i = 0; i < expected[m].items.size(); ++i) {
        const ItemText& item = expected[m].items[i];
        QAction* action = actions[static_cast<int>(i)];
        if (item.id == 0) {
          EXPECT_TRUE(action->isSeparator()) << expected[m].title << " " << i;
          continue;
        }
        EXPECT_EQ(action->property("commandId").toInt(), item.id);
        EXPECT_EQ(action->text(), QString::fromUtf8(item.text));
        EXPECT_EQ(action->statusTip(), QString::fromUtf8(item.statusTip)) << item.id;
      }
    }
  }

  // The direct children of `parent` against `expected`, none left out.
  void ExpectControls(QWidget* parent, const std::vector<ControlText>& expected) {
    QStringList listed, found;
    for (const ControlText& control : expected) {
      listed << control.objectName;
      QWidget* widget = parent->findChild<QWidget*>(control.objectName, Qt::FindDirectChildrenOnly);
      ASSERT_NE(widget, nullptr) << control.objectName;
      EXPECT_TRUE(widget->inherits(control.className)) << control.objectName;
      // Only buttons, labels and line edits have a "text" property; the others
      // read as empty. A label's line breaks follow its width: its words count.
      QString text = widget->property("text").toString();
      if (widget->inherits("QLabel")) text.remove('\n');
      EXPECT_EQ(text, QString::fromUtf8(control.text));
      EXPECT_EQ(widget->accessibleName(), QString::fromUtf8(control.accessibleName));
      EXPECT_EQ(widget->accessibleDescription(), QString::fromUtf8(control.accessibleDescription));
    }
    for (QWidget* widget : parent->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
      found << widget->objectName();
    found.sort();
    listed.sort();
    EXPECT_EQ(found, listed);
  }

  // The accessible name and the items (command, text) of the menu that opens
  // on `target` from the keyboard's menu key; it is closed without a choice.
  static std::pair<QString, std::vector<std::pair<int, QString>>> KeyboardMenu(QWidget* target) {
    std::pair<QString, std::vector<std::pair<int, QString>>> seen;
    QTimer poll;  // stops with this function: a menu that never opens ends nothing
    QObject::connect(&poll, &QTimer::timeout, [&] {
      auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
      if (!menu) return;
      poll.stop();
      seen.first = menu->accessibleName();
      for (QAction* action : menu->actions())
        seen.second.emplace_back(action->data().toInt(), action->text());
      menu->close();  // no choice: nothing is executed
    });
    poll.start(5);
    QContextMenuEvent event(QContextMenuEvent::Keyboard, QPoint(0, 0),
                            target->mapToGlobal(QPoint(0, 0)));
    QApplication::sendEvent(target, &event);
    return seen;
  }

  CSokuroJView& Results() {
    return *static_cast<CSokuroJView*>(Frame().ActiveChild()->Splitter()->widget(1));
  }
  // Writes `files` and scans them in the active window to the end.
  void ScanFiles(const std::vector<std::pair<std::string, std::string>>& files) {
    for (const auto& [name, bytes] : files) m_files.WriteFile(name, bytes);
    CSokuroJDoc& doc = Frame().ActiveChild()->Document();
    doc.StartScan(m_files.Root(), nullptr);
    while (!doc.m_scanQueue.empty()) App().PumpScans();
    Results().FlushPendingItems();
  }
  // The file item of `name` in the results tree, or an invalid index.
  QModelIndex FileItem(const std::string& name) {
    const QAbstractItemModel* model = Results().Tree()->model();
    const QModelIndexList found = model->match(model->index(0, 0), Qt::DisplayRole,
                                               QString::fromStdString(m_files.Path(name)), 2,
                                               Qt::MatchExactly);
    return found.size() == 1 ? found.first() : QModelIndex();
  }
  // "選択を表示" from the frame on the first finding of `name`: the viewer it opens.
  CHitViewDlg* ShowFinding(const std::string& name) {
    QTreeView* tree = Results().Tree();
    const QModelIndex file = FileItem(name);
    if (!file.isValid() || tree->model()->rowCount(file) == 0) return nullptr;
    tree->setFocus(Qt::OtherFocusReason);  // the results view becomes the active view
    if (!WaitFor([&] { return Frame().ActiveChild()->ActiveView() == &Results(); })) return nullptr;
    tree->setCurrentIndex(tree->model()->index(0, 0, file));
    QList<QWidget*> before = QApplication::topLevelWidgets();
    Frame().Execute(res::kIdShowSelection);
    for (QWidget* widget : QApplication::topLevelWidgets())
      if (auto* viewer = qobject_cast<CHitViewDlg*>(widget); viewer && !before.contains(viewer))
        return viewer;
    return nullptr;
  }

  TempTree m_files;  // the scanned folder
};

TEST_F(TextsTest, MenusItemsAndPrompts) {
  ExpectMenu(Frame().Menus(false), kMainMenu);
  ExpectMenu(Frame().Menus(true), kChildMenu);
}

TEST_F(TextsTest, ToolBarButtonsTipsAndPrompts) {
  const QList<QAction*> actions = Frame().ToolBar()->actions();
  ASSERT_EQ(actions.size(), static_cast<int>(kToolBar.size()));
  for (std::size_t i = 0; i < kToolBar.size(); ++i) {
    QAction* action = actions[static_cast<int>(i)];
    if (kToolBar[i].id == 0) {
      EXPECT_TRUE(action->isSeparator()) << i;
      continue;
    }
    EXPECT_EQ(action->property("commandId").toInt(), kToolBar[i].id);
    EXPECT_EQ(action->toolTip(), QString::fromUtf8(kToolBar[i].toolTip));
    EXPECT_EQ(action->statusTip(), QString::fromUtf8(kToolBar[i].statusTip));
    EXPECT_FALSE(action->icon().isNull()) << kToolBar[i].id;
  }
  EXPECT_EQ(Frame().ToolBar()->windowTitle(), "ﾂｰﾙ ﾊﾞｰ");
}

TEST_F(TextsTest, CaptionsAndStatusPanes) {
  EXPECT_EQ(Frame().windowTitle(), "Sokuro");
  EXPECT_EQ(Frame().Pane(0)->text(), "レディ");
  EXPECT_EQ(Frame().Pane(4)->text(), "Date");
  EXPECT_EQ(Frame().Pane(5)->text(), "Time");
  // A scan runs to its end: the pane shows the path handled last, then says
  // that every scan is done.
  App().IdleDriver().Stop();
  ScanFiles({{"s.txt", kSjisFile}});
  App().OnIdle(0);
  EXPECT_EQ(Frame().Pane(0)->text(), QString::fromStdString(m_files.Path("s.txt")));
  App().PumpScans();
  App().OnIdle(0);
  EXPECT_EQ(Frame().Pane(0)->text(), "end");
}

TEST_F(TextsTest, ChildWindowColumnsAreNamed) {
  QSplitter* splitter = Frame().ActiveChild()->Splitter();
  EXPECT_EQ(splitter->accessibleName(), "フォルダーと検索結果");
  EXPECT_EQ(splitter->widget(0)->accessibleName(), "フォルダー");
  EXPECT_EQ(splitter->widget(1)->accessibleName(), "検索結果");
  QTreeView* results = splitter->widget(1)->findChild<QTreeView*>("1000");
  ASSERT_NE(results, nullptr);
  EXPECT_EQ(results->accessibleName(), "検索結果");
  EXPECT_EQ(Frame().MdiArea()->accessibleName(), "ウィンドウ");
}

TEST_F(TextsTest, FolderViewControls) {
  FvFile* view = Frame().ActiveChild()->FileView();
  ASSERT_NE(view, nullptr);
  ExpectControls(view, kFolderView);
}

TEST_F(TextsTest, ContextMenus) {
  for (const ContextMenuText& expected : kContextMenus) {
    const res::MenuPopup& resource = expected.resource();
    ASSERT_EQ(resource.items.size(), expected.items.size()) << expected.accessibleName;
    std::vector<std::pair<int, QString>> items;
    for (std::size_t i = 0; i < expected.items.size(); ++i) {
      EXPECT_EQ(resource.items[i].id, expected.items[i].id);
      EXPECT_EQ(resource.items[i].text, expected.items[i].text);
      items.emplace_back(expected.items[i].id, QString::fromUtf8(expected.items[i].text));
    }
    // The menu the column really opens, from the keyboard's menu key.
    const auto [name, opened] = KeyboardMenu(Frame().ActiveChild()->Splitter()->widget(expected.pane));
    EXPECT_EQ(name, QString::fromUtf8(expected.accessibleName));
    EXPECT_EQ(opened, items) << expected.accessibleName;
  }
}

TEST_F(TextsTest, HitViewerControls) {
  ScanFiles({{"s.txt", kSjisFile}});
  CHitViewDlg* viewer = ShowFinding("s.txt");
  ASSERT_NE(viewer, nullptr);
  // Its name is its caption, which names the file and the window's place.
  EXPECT_FALSE(viewer->Caption().isEmpty());
  EXPECT_EQ(viewer->accessibleName(), viewer->Caption());
  ExpectControls(viewer, kHitViewer);
}

TEST_F(TextsTest, HitViewerCaptionOfEachKind) {
  std::vector<std::pair<std::string, std::string>> files;
  for (const CaptionText& c : kHitCaptions) files.emplace_back(c.file, c.bytes);
  ScanFiles(files);
  for (const CaptionText& c : kHitCaptions) {
    CHitViewDlg* viewer = ShowFinding(c.file);
    ASSERT_NE(viewer, nullptr) << c.file;
    EXPECT_EQ(viewer->Caption(), QString::fromStdString(m_files.Path(c.file)) + c.caption);
    viewer->close();
  }
  EXPECT_EQ(Results().HitViewerCount(), 0);
}

TEST_F(TextsTest, FindingLabelOfEachKind) {
  std::vector<std::pair<std::string, std::string>> files;
  for (const LabelText& l : kFindingLabels) files.emplace_back(l.file, l.bytes);
  ScanFiles(files);
  const QAbstractItemModel* model = Results().Tree()->model();
  for (const LabelText& l : kFindingLabels) {
    const QModelIndex file = FileItem(l.file);
    ASSERT_TRUE(file.isValid()) << l.file;
    ASSERT_EQ(model->rowCount(file), 1) << l.file;
    EXPECT_EQ(model->index(0, 0, file).data().toString(), QString::fromUtf8(l.label));
  }
}

TEST_F(TextsTest, HitViewerMessages) {
  ScanFiles({{"s.txt", kSjisFile}});
  CHitViewDlg* viewer = ShowFinding("s.txt");
  ASSERT_NE(viewer, nullptr);
  for (const ViewerMessage& m : kViewerMessages) {
    viewer->StepBox()->setText(m.step);
    viewer->FindBox()->setText(m.find);
    viewer->TextBox()->moveCursor(QTextCursor::End);  // a search that did not begin at the start
    auto box = AnswerNextBox(QMessageBox::Ok);
    viewer->findChild<QAbstractButton*>(QString::number(m.button))->click();
    ASSERT_TRUE(WaitFor([&] { return box->seen; })) << m.text;
    EXPECT_EQ(box->caption, "Sokuro");
    EXPECT_EQ(box->text, QString::fromUtf8(m.text));
  }
}

TEST_F(TextsTest, ManualMessages) {
  TempTree desktop;
  PrivateDesktop privateDesktop(desktop);
  const QString folder = QString::fromStdString(m_files.Root());
  m_files.WriteFile("Sokuro.htm", "<html></html>");
  for (const ManualMessage& m : kManualMessages) {
    desktop.WriteFile("config/mimeapps.list", "");
    if (*m.browserEntry) privateDesktop.Register("browser.desktop", m.browserEntry, "text/html");
    Frame().m_programFolder = [known = m.folderKnown, folder] { return known ? folder : QString(); };
    auto box = AnswerNextBox(QMessageBox::No);
    Frame().Execute(res::kIdManual);
    ASSERT_TRUE(WaitFor([&] { return box->seen; })) << m.text;
    EXPECT_EQ(box->caption, "Sokuro");
    EXPECT_EQ(box->text, QString::fromUtf8(m.text));
  }
}

TEST_F(TextsTest, DeleteAndExitQuestions) {
  std::vector<QMessageBox::StandardButton> answers;
  for (const QuestionText& q : kDeleteAndExitQuestions) answers.push_back(q.answer);
  auto boxes = AnswerBoxesInTurn(answers);
  Frame().Execute(res::kIdDeleteRegistryExit);
  for (std::size_t i = 0; i < kDeleteAndExitQuestions.size(); ++i) {
    const QuestionText& q = kDeleteAndExitQuestions[i];
    ASSERT_TRUE(WaitFor([&] { return boxes[i]->seen; })) << q.text;
    EXPECT_EQ(boxes[i]->caption, QString::fromUtf8(q.caption));
    EXPECT_EQ(boxes[i]->text, QString::fromUtf8(q.text));
    // Qt's own button texts come in Japanese too.
    EXPECT_EQ(boxes[i]->buttons, (QStringList{"はい(&Y)", "いいえ(&N)"}));
  }
  EXPECT_EQ(m_exitCode, -1);  // the last No ended it: the program goes on
}

TEST_F(TextsTest, TypeApplicationThatCannotStart) {
  TempTree desktop;
  PrivateDesktop privateDesktop(desktop);
  privateDesktop.Register("sheet.desktop",
                          "[Desktop Entry]\nType=Application\nName=表計算\n"
                          "Exec=/nonexistent/sokuro-sheet %f\n",
                          "text/csv");
  App().m_rList = {};  // not on the editor list: the type's application
  const std::string csv = m_files.WriteFile("data.csv", "1,2\n");
  auto box = AnswerNextBox(QMessageBox::Ok);
  App().OpenInEditor(csv);
  ASSERT_TRUE(WaitFor([&] { return box->seen; }));
  EXPECT_EQ(box->caption, "Sokuro");
  EXPECT_EQ(box->text, QString::fromStdString(csv) + " を開けませんでした。\n表計算 を起動できません。");
}

TEST_F(TextsTest, FileThatIsNoDocument) {
  const std::string notes = m_files.WriteFile("notes.txt", "just text\n");
  auto box = AnswerNextBox(QMessageBox::Ok);
  EXPECT_FALSE(App().OpenDocumentFile(QString::fromStdString(notes)));
  ASSERT_TRUE(box->seen);
  EXPECT_EQ(box->caption, "Sokuro");
  EXPECT_EQ(box->text, QString::fromStdString(notes) +
                           " を開けません。\nSokuro の文書ファイルでないか、読み込めないファイルです。");
}

TEST_F(TextsTest, AboutDialog) {
  CAboutDlg dialog(&Frame());
  EXPECT_EQ(dialog.windowTitle(), "Pakopa");
  QStringList labels;
  for (QLabel* label : dialog.findChildren<QLabel*>())
    if (!label->text().isEmpty()) labels << label->text();
  EXPECT_EQ(labels, QStringList{"Sokuro V 0.21"});
  QList<QPushButton*> buttons = dialog.findChildren<QPushButton*>();
  ASSERT_EQ(buttons.size(), 1);
  EXPECT_EQ(buttons[0]->text(), "OK");
  EXPECT_TRUE(buttons[0]->isDefault());
}

TEST_F(TextsTest, OptionsDialog) {
  COptionsDlg d(App());
  EXPECT_EQ(d.windowTitle(), "オプション");
  ExpectControls(&d, kOptionsDialog);
  // The binary switch explains itself in a tool tip as well.
  EXPECT_EQ(d.SkipBinaryBox()->toolTip(), d.SkipBinaryBox()->accessibleDescription());
  // The label names the list below it.
  auto* label = d.findChild<QLabel*>("-1", Qt::FindDirectChildrenOnly);
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->buddy(), d.findChild<QWidget*>("1024", Qt::FindDirectChildrenOnly));
  for (const ListText& expected : kOptionsLists) {
    auto* list = d.findChild<QListWidget*>(expected.objectName, Qt::FindDirectChildrenOnly);
    ASSERT_NE(list, nullptr) << expected.objectName;
    QStringList entries;
    for (int i = 0; i < list->count(); ++i) entries << list->item(i)->text();
    EXPECT_EQ(entries, expected.entries) << expected.objectName;
  }
}

TEST_F(TextsTest, FileDialogs) {
  // "参照" asks for the editor program with a dialog of its own title.
  COptionsDlg d(App());
  QString title;
  QTimer poll;  // stops with this test: a dialog that never opens ends nothing
  QObject::connect(&poll, &QTimer::timeout, [&] {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    if (!dialog) return;
    poll.stop();
    title = dialog->windowTitle();
    dialog->reject();
  });
  poll.start(5);
  d.Button(COptionsDlg::kBrowseId)->click();
  EXPECT_EQ(title, "編集するプログラムの選択");
  EXPECT_EQ(d.ProgramBox()->text(), "");

  // Saving a window that has no file yet proposes the document's name.
  std::vector<std::pair<bool, QString>> asked;
  App().m_fileDialog = [&](bool save, const QString& suggestion) {
    asked.emplace_back(save, suggestion);
    return QString();  // cancelled
  };
  Frame().Execute(res::kIdFileSave);
  App().m_fileDialog = [](bool, const QString&) { return QString(); };  // `asked` ends here
  EXPECT_EQ(asked, (std::vector<std::pair<bool, QString>>{{true, "Pakopa"}}));
}

// The commands that open a dialog, with the dialog's caption.
struct DialogCommand {
  int id;
  const char* caption;
};

const std::vector<DialogCommand> kDialogCommands = {
    {57664, "Pakopa"},
    {32780, "オプション"},
};

TEST_F(TextsTest, CommandsShowTheirDialogsModally) {
  for (const DialogCommand& command : kDialogCommands) {
    QString caption;
    QTimer::singleShot(0, [&] {
      QWidget* modal = QApplication::activeModalWidget();
      if (!modal) return;
      caption = modal->windowTitle();
      static_cast<QDialog*>(modal)->reject();
    });
    Frame().Execute(command.id);
    EXPECT_EQ(caption, QString::fromUtf8(command.caption)) << command.id;
  }
}

}  // namespace
