#pragma once
// The program's texts and layouts by resource number: menus, tool bar,
// accelerators and the string table of command prompts and tool tips.

#include <string_view>
#include <vector>

namespace res {

struct MenuItem {
  int id;  // 0: a separator
  std::string_view text;
};

struct MenuPopup {
  std::string_view title;
  std::vector<MenuItem> items;
};

// Menu 128, while no child window is open, and menu 129, while one is active.
const std::vector<MenuPopup>& MainMenu();
const std::vector<MenuPopup>& ChildMenu();
// The first pop-up of menu 105: the results view's context menu (its title
// is never shown).
const MenuPopup& ResultsMenu();
// The first pop-up of menu 106: the folder view's context menu.
const MenuPopup& FolderMenu();

// Tool bar 128, in order; 0 is a separator.
const std::vector<int>& ToolBarButtons();
// The picture of a tool bar button (a Qt resource path), empty if none.
std::string_view ToolBarImage(int id);

struct Accelerator {
  std::string_view keys;  // in QKeySequence's portable text form
  int id;
};
// Accelerator table 128.
const std::vector<Accelerator>& Accelerators();

// The string of a command: the status bar prompt, then after a line feed the
// tool tip. Empty if the command has none.
std::string_view CommandString(int id);

}  // namespace res
