#pragma once
// The tree of folders that every folder view shows: one flat list of nodes,
// the roots first in the order built, the children of a node directly after
// it. Folders are listed lazily, one level at a time, each at most once per
// run, and never refreshed.

#include <list>
#include <string>

#include "FolderNode.h"

class CFolderTree {
 public:
  using Position = std::list<CFolderNode>::iterator;

  // Appends the roots to the empty list — the root folder "/" as a fixed
  // drive, then the Desktop and the home folder where given (empty: left
  // out) — and lists the subfolders of each.
  void BuildFolderRoots(const std::string& desktop, const std::string& home);
  // Lists the subfolders of the node into the list, directly after it, in the
  // file system's order: names beginning with '.' are skipped, links to
  // folders count as folders. Stores and returns the count (0 for a folder
  // that cannot be read).
  int ListSubfolders(Position pos);
  // The node's full path, always ending with '/'.
  std::string GetFolderPath(const CFolderNode& node) const;

  std::list<CFolderNode>& Nodes() { return m_folderNodes; }
  bool empty() const { return m_folderNodes.empty(); }

 private:
  Position AppendRoot(const std::string& name, std::int32_t kind);

  std::list<CFolderNode> m_folderNodes;
};
