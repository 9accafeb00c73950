/*
 * Holds the menus, tool bar, shortcuts and command strings as constant tables, tied together only
 * by command id. Each table is a function-local static, built on the first call and handed out by
 * reference, so it stays valid until the program exits. The texts are views of string literals and
 * need no owner. A new command needs an entry in each table where it should appear, since nothing
 * here checks one table against another.
 */
#include "res/Resources.h"

#include <map>

#include "res/Resource.h"

namespace res {

// In the item texts "&" marks the mnemonic letter, and what follows the tab is only the shortcut's
// label: the key itself is bound through Accelerators(), so changing Ctrl+N means changing both.
const std::vector<MenuPopup>& MainMenu() {
  static const std::vector<MenuPopup> menu = {
      {"ﾌｧｲﾙ(&F)",
       {{kIdFileNew, "新規作成(&N)\tCtrl+N"},
        {0, {}},
        {kIdDeleteRegistryExit, "レジスリー削除終了"},
        {kIdAppExit, "ｱﾌﾟﾘｹｰｼｮﾝの終了(&X)"}}},
      {"表示(&V)", {{kIdViewToolBar, "ﾂｰﾙ ﾊﾞｰ(&T)"}, {kIdViewStatusBar, "ｽﾃｰﾀｽ ﾊﾞｰ(&S)"}}},
      {"オプション", {{kIdOptions, "オプション"}}},
      {"ﾍﾙﾌﾟ(&H)", {{kIdAppAbout, "ﾊﾞｰｼﾞｮﾝ情報(SokuroJ)(&A)..."}, {kIdManual, "取扱説明"}}},
  };
  return menu;
}

// Repeats the entries it shares with MainMenu() instead of reusing them, so a changed label or a
// new common command has to be entered in both.
const std::vector<MenuPopup>& ChildMenu() {
  static const std::vector<MenuPopup> menu = {
      {"ﾌｧｲﾙ(&F)",
       {{kIdFileNew, "新規作成(&N)\tCtrl+N"},
        {kIdOpenWithApp, "アプリケーションから開く"},
        {kIdGotoFolder, "フォルダーへ行く"},
        {0, {}},
        {kIdDeleteRegistryExit, "レジスリー削除終了"},
        {kIdAppExit, "ｱﾌﾟﾘｹｰｼｮﾝの終了(&X)"}}},
      {"表示(&V)",
       {{kIdViewToolBar, "ﾂｰﾙ ﾊﾞｰ(&T)"},
        {kIdViewStatusBar, "ｽﾃｰﾀｽ ﾊﾞｰ(&S)"},
        {0, {}},
        {kIdShowSelection, "選択を表示"},
        {kIdExpand, "展開"},
        {kIdCollapse, "省略"},
        {0, {}},
        {kIdExpandAll, "全て展開"},
        {kIdCollapseAll, "全て省略"}}},
      {"ｳｨﾝﾄﾞｳ(&W)",
       {{kIdWindowCascade, "重ねて表示(&C)"},
        {kIdWindowTile, "並べて表示(&T)"},
        {kIdWindowArrange, "ｱｲｺﾝの整列(&A)"}}},
      {"オプション", {{kIdOptions, "オプション"}}},
      {"ﾍﾙﾌﾟ(&H)", {{kIdAppAbout, "ﾊﾞｰｼﾞｮﾝ情報 (&A)..."}, {kIdManual, "取扱説明"}}},
  };
  return menu;
}

// Uses the same ids as ChildMenu(), so a choice here is the same command even where the wording
// differs, as for kIdOpenWithApp.
const MenuPopup& ResultsMenu() {
  static const MenuPopup menu = {"_ﾎﾟｯﾌﾟｱｯﾌﾟ_",
                                 {{kIdCollapse, "省略"},
                                  {kIdExpand, "展開"},
                                  {kIdOpenWithApp, "結果を開く"},
                                  {kIdShowSelection, "選択を表示"}}};
  return menu;
}

const MenuPopup& FolderMenu() {
  static const MenuPopup menu = {"", {{kIdGotoFolder, "フォルダーへ行く"}}};
  return menu;
}

// Every id other than 0 here also has an entry in ToolBarImage() and CommandString(); a button
// added without them would get an empty picture path or string.
const std::vector<int>& ToolBarButtons() {
  static const std::vector<int> buttons = {
      kIdFileNew,   kIdOpenWithApp,    kIdGotoFolder, 0, kIdExpandAll, kIdCollapseAll, 0,
      kIdWindowCascade, kIdWindowTile, 0,            kIdAppAbout};
  return buttons;
}

std::string_view ToolBarImage(int id) {
  static const std::map<int, std::string_view> images = {
      {kIdFileNew, ":/res/toolbar/new.svg"},
      {kIdOpenWithApp, ":/res/toolbar/open-with.svg"},
      {kIdGotoFolder, ":/res/toolbar/goto-folder.svg"},
      {kIdExpandAll, ":/res/toolbar/expand-all.svg"},
      {kIdCollapseAll, ":/res/toolbar/collapse-all.svg"},
      {kIdWindowCascade, ":/res/toolbar/cascade.svg"},
      {kIdWindowTile, ":/res/toolbar/tile.svg"},
      {kIdAppAbout, ":/res/toolbar/about.svg"},
  };
  // An unknown id, including the separator's 0, yields an empty view instead of an error.
  auto it = images.find(id);
  return it == images.end() ? std::string_view() : it->second;
}

// One command may have several keys, as Ctrl+C and Ctrl+Ins both give kIdEditCopy, but Ctrl+V and
// Shift+Ins carry two different paste ids.
const std::vector<Accelerator>& Accelerators() {
  // Only the first five have an effect; the others name commands that nothing
  // handles, so their keys do nothing.
  static const std::vector<Accelerator> table = {
      {"Ctrl+N", kIdFileNew},         {"Ctrl+O", kIdFileOpen},
      {"Ctrl+S", kIdFileSave},        {"F6", kIdNextPane},
      {"Shift+F6", kIdPrevPane},      {"Ctrl+C", kIdEditCopy},
      {"Ctrl+Ins", kIdEditCopy},      {"Ctrl+X", kIdEditCut},
      {"Shift+Del", kIdEditCut},      {"Ctrl+V", kIdEditPasteAlt},
      {"Shift+Ins", kIdEditPaste},    {"Ctrl+Z", kIdEditUndo},
      {"Alt+Backspace", kIdEditUndo}, {"Esc", kIdCancelEsc},
  };
  return table;
}

// Both halves share one literal: for kIdFileNew the prompt is "新規作成" and the tip "新規". Every
// command in the menus above has an entry, while some that only Accelerators() names, such as
// kIdFileOpen, get an empty view.
std::string_view CommandString(int id) {
  static const std::map<int, std::string_view> strings = {
      {kIdFileNew, "新規作成\n新規"},
      {kIdOpenWithApp, "アプリケーションから開く\n結果を開く"},
      {kIdGotoFolder, "選択されたフォルダーへ行く\nフォルダーへ行く"},
      {kIdShowSelection, "選択を表示\n選択を表示"},
      {kIdExpand, "展開\n展開"},
      {kIdCollapse, "省略\n省略"},
      {kIdExpandAll, "全て展開\n全て展開"},
      {kIdCollapseAll, "全て省略\n全て省略"},
      {kIdWindowCascade, "ｳｨﾝﾄﾞｳを重ねて表示\n重ねて表示"},
      {kIdWindowTile, "ｳｨﾝﾄﾞｳを上下に並べて表示\n上下に並べて表示"},
      {kIdAppAbout, "ﾌﾟﾛｸﾞﾗﾑの情報、ﾊﾞｰｼﾞｮﾝそして著作権を表示\nﾊﾞｰｼﾞｮﾝ情報"},
      {kIdManual, "取扱説明\n取扱説明"},
      {kIdDeleteRegistryExit, "レジスリー削除終了\nレジスリー削除終了"},
      {kIdOptions, "オプション\nオプション"},
      // The framework's own commands, in the same style.
      {kIdAppExit, "ｱﾌﾟﾘｹｰｼｮﾝを終了\n終了"},
      {kIdViewToolBar, "ﾂｰﾙ ﾊﾞｰの表示/非表示\nﾂｰﾙ ﾊﾞｰの表示切り替え"},
      {kIdViewStatusBar, "ｽﾃｰﾀｽ ﾊﾞｰの表示/非表示\nｽﾃｰﾀｽ ﾊﾞｰの表示切り替え"},
      {kIdWindowArrange, "ｱｲｺﾝを整列\nｱｲｺﾝの整列"},
  };
  auto it = strings.find(id);
  return it == strings.end() ? std::string_view() : it->second;
}

}  // namespace res
