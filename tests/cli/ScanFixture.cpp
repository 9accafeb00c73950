/*
 * Writes the golden tree's files as exact bytes and turns text into the forms the tests expect,
 * with the tree's own root put in for the mark.
 */
#include "tests/cli/ScanFixture.h"

void BuildGoldenTree(TempTree& tree) {
  tree.WriteFile("a.txt", "abc" + kSjisText);
  tree.WriteFile("plain.txt", "just ASCII text\n");
  tree.WriteFile("prog.exe", kSjisText);
  tree.WriteFile("sub/b.txt", "x\x1b$B" "F|K\\" "\x1b(B" "\n");
  tree.WriteFile("sub/notes.log", "nothing to see\n");
  tree.WriteFile("sub/deeper/c.dat", Utf16Le(u"日本語ですOK"));
}

std::string WithRoot(std::string text, const TempTree& tree) {
  const std::string root = tree.Root().substr(0, tree.Root().size() - 1);
  const std::string mark = "{root}";
  // The search resumes behind the inserted root, so a mark inside the root itself is not replaced
  // again.
  for (std::size_t at = text.find(mark); at != std::string::npos;
       at = text.find(mark, at + root.size()))
    text.replace(at, mark.size(), root);
  return text;
}

std::string Utf16Le(std::u16string_view text) {
  std::string bytes;
  for (char16_t unit : text) {
    bytes += static_cast<char>(unit & 0xFF);
    bytes += static_cast<char>(unit >> 8);
  }
  return bytes;
}
