#pragma once
// A temporary folder tree for tests, removed with everything in it at the end.

#include <string>
#include <string_view>

class TempTree {
 public:
  TempTree();
  ~TempTree();
  TempTree(const TempTree&) = delete;
  TempTree& operator=(const TempTree&) = delete;

  // Absolute path of the tree's root, ending with '/'.
  const std::string& Root() const { return m_root; }
  // Root() + relative path.
  std::string Path(std::string_view rel) const;

  // Each creates the parent folders it needs and returns the full path.
  std::string WriteFile(std::string_view rel, std::string_view bytes);
  std::string MakeDir(std::string_view rel);
  std::string Symlink(std::string_view target, std::string_view rel);
  std::string MakeFifo(std::string_view rel);

 private:
  std::string m_root;
};
