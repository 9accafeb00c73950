// Every text the desktop program shows so far, written out here as the user
// reads it: menus, tool tips, status bar prompts, captions and dialog texts.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <QMdiArea>
#include <QSplitter>
#include <QToolBar>
#include <QTreeWidget>

#include "app/AboutDlg.h"
#include "folders/FvFile.h"
#include "frames/ChildFrame.h"
#include "frames/MainFrame.h"
#include "res/Resources.h"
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

// The folder view's context menu (menu 106): no prompts of its own.
struct CommandText {
  int id;
  const char* text;
};

const std::vector<CommandText> kFolderMenu = {{32771, "フォルダーへ行く"}};

class TextsTest : public AppFixture {
 protected:
  void ExpectMenu(const QList<QMenu*>& menus, const std::vector<PopupText>& expected) {
    ASSERT_EQ(menus.size(), static_cast<int>(expected.size()));
    for (std::size_t m = 0; m < expected.size(); ++m) {
      QMenu* menu = menus[static_cast<int>(m)];
      EXPECT_EQ(menu->title(), QString::fromUtf8(expected[m].title));
      const QList<QAction*> actions = menu->actions();
      ASSERT_EQ(actions.size(), static_cast<int>(expected[m].items.size())) << expected[m].title;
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
}

TEST_F(TextsTest, ChildWindowColumnsAreNamed) {
  QSplitter* splitter = Frame().ActiveChild()->Splitter();
  EXPECT_EQ(splitter->accessibleName(), "フォルダーと検索結果");
  EXPECT_EQ(splitter->widget(0)->accessibleName(), "フォルダー");
  EXPECT_EQ(splitter->widget(1)->accessibleName(), "検索結果");
  QTreeWidget* results = splitter->widget(1)->findChild<QTreeWidget*>("1000");
  ASSERT_NE(results, nullptr);
  EXPECT_EQ(results->accessibleName(), "検索結果");
  EXPECT_EQ(Frame().MdiArea()->accessibleName(), "ウィンドウ");
}

TEST_F(TextsTest, FolderViewControls) {
  FvFile* view = Frame().ActiveChild()->FileView();
  ASSERT_NE(view, nullptr);
  QStringList listed, found;
  for (const ControlText& control : kFolderView) {
    listed << control.objectName;
    QWidget* widget = view->findChild<QWidget*>(control.objectName, Qt::FindDirectChildrenOnly);
    ASSERT_NE(widget, nullptr) << control.objectName;
    EXPECT_TRUE(widget->inherits(control.className)) << control.objectName;
    // Only the buttons have a "text" property; the others read as empty.
    EXPECT_EQ(widget->property("text").toString(), QString::fromUtf8(control.text));
    EXPECT_EQ(widget->accessibleName(), QString::fromUtf8(control.accessibleName));
    EXPECT_EQ(widget->accessibleDescription(), QString::fromUtf8(control.accessibleDescription));
  }
  // No control of the view is left out of the table.
  for (QWidget* widget : view->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
    found << widget->objectName();
  found.sort();
  listed.sort();
  EXPECT_EQ(found, listed);
}

TEST_F(TextsTest, FolderContextMenu) {
  const res::MenuPopup& resource = res::FolderMenu();
  ASSERT_EQ(resource.items.size(), kFolderMenu.size());
  for (std::size_t i = 0; i < kFolderMenu.size(); ++i) {
    EXPECT_EQ(resource.items[i].id, kFolderMenu[i].id);
    EXPECT_EQ(resource.items[i].text, kFolderMenu[i].text);
  }

  // The menu the view really opens, from the keyboard's menu key.
  QString name;
  std::vector<std::pair<int, QString>> items;
  QTimer::singleShot(0, [&] {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (!menu) {  // nothing to read; close whatever opened so that the test ends
      for (QWidget* widget : QApplication::topLevelWidgets())
        if (qobject_cast<QMenu*>(widget) && widget->isVisible()) widget->close();
      return;
    }
    name = menu->accessibleName();
    for (QAction* action : menu->actions())
      items.emplace_back(action->data().toInt(), action->text());
    menu->close();  // no choice: nothing is executed
  });
  FvFile* view = Frame().ActiveChild()->FileView();
  QContextMenuEvent event(QContextMenuEvent::Keyboard, QPoint(0, 0),
                          view->mapToGlobal(QPoint(0, 0)));
  QApplication::sendEvent(view, &event);
  EXPECT_EQ(name, "フォルダーのメニュー");
  std::vector<std::pair<int, QString>> expected;
  for (const CommandText& item : kFolderMenu)
    expected.emplace_back(item.id, QString::fromUtf8(item.text));
  EXPECT_EQ(items, expected);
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

TEST_F(TextsTest, AboutCommandShowsTheDialogModally) {
  QString caption;
  QTimer::singleShot(0, [&] {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal) return;
    caption = modal->windowTitle();
    static_cast<QDialog*>(modal)->accept();
  });
  Frame().Execute(57664);
  EXPECT_EQ(caption, "Pakopa");
}

}  // namespace
