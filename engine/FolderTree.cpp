#include "engine/FolderTree.h"

#include "platform/DirReader.h"

CFolderTree::Position CFolderTree::AppendRoot(const std::string& name, std::int32_t kind) {
  CFolderNode& node = m_folderNodes.emplace_back();
  node.m_strName = name;
  node.m_nNodeKind = kind;
  return std::prev(m_folderNodes.end());
}

void CFolderTree::BuildFolderRoots(const std::string& desktop, const std::string& home) {
  auto withoutSlash = [](std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
  };
  ListSubfolders(AppendRoot("/", CFolderNode::kKindFixedDrive));
  if (!desktop.empty()) ListSubfolders(AppendRoot(withoutSlash(desktop), CFolderNode::kKindDesktop));
  if (!home.empty()) ListSubfolders(AppendRoot(withoutSlash(home), CFolderNode::kKindPersonal));
}

int CFolderTree::ListSubfolders(Position pos) {
  int count = 0;
  CDirReader dir;
  if (dir.Open(GetFolderPath(*pos))) {
    auto insertAfter = std::next(pos);
    CDirReader::Entry entry;
    while (dir.Next(entry)) {
      if (entry.name.empty() || entry.name.front() == '.' || !entry.isFolder) continue;
      CFolderNode node;
      node.m_posParent = &*pos;
      node.m_strName = std::string(entry.name);
      node.m_nNodeKind = CFolderNode::kKindSubfolder;
      // Each child goes after the one before, so they keep the file system's order.
      m_folderNodes.insert(insertAfter, std::move(node));
      ++count;
    }
  }
  pos->m_nSubfolders = count;
  return count;
}

std::string CFolderTree::GetFolderPath(const CFolderNode& node) const {
  if (!node.m_posParent) return node.m_strName == "/" ? "/" : node.m_strName + "/";
  return GetFolderPath(*node.m_posParent) + node.m_strName + "/";
}
