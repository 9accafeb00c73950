#pragma once
#include <cstdint>
#include <string>

// One folder of the folder tree that the folder views show.
class CFolderNode {
 public:
  static constexpr std::int32_t kKindFixedDrive = 3;   // the root folder "/"
  static constexpr std::int32_t kKindDesktop = 100;
  static constexpr std::int32_t kKindPersonal = 200;   // the home folder
  static constexpr std::int32_t kKindSubfolder = 500;
  static constexpr std::int32_t kNotListed = -1;

  // The parent node, or null for a root. Nodes never move, so the pointer
  // stays valid for the whole run.
  const CFolderNode* m_posParent = nullptr;
  // A root: its full path ("/" or "/home/me/Desktop", no final '/' but for
  // "/" itself); any other node: its bare folder name.
  std::string m_strName;
  // Subfolders found when the node was listed; kNotListed before that, 0 for
  // a folder without subfolders or one that cannot be read.
  std::int32_t m_nSubfolders = kNotListed;
  std::int32_t m_nNodeKind = -1;
};
