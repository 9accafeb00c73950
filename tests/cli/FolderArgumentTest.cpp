// The folder argument: ".." goes where the kernel takes it, through links.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "cli/ScanCommand.h"
#include "tests/cli/ScanFixture.h"
#include "tests/cli/ScanProcess.h"
#include "tests/support/TempTree.h"

namespace {

// root/real/deep/inner/, and root/x/jump -> root/real/deep/inner: from jump,
// ".." is root/real/deep, while the text "x/jump/.." reads as root/x.
struct LinkedTree {
  LinkedTree() {
    tree.WriteFile("real/deep/found.txt", "deep " + kSjisText);
    tree.WriteFile("real/deep/inner/x.txt", "ascii");
    tree.WriteFile("x/wrong.txt", "wrong " + kSjisText);
    tree.Symlink(tree.Path("real/deep/inner"), "x/jump");
  }
  TempTree tree;
};

TEST(FolderArgumentTest, ParentFolderPartsResolveAsTheKernelDoes) {
  LinkedTree t;
  const std::string root = t.tree.Root();
  // Where the kernel resolves to, should the temporary folder lie behind a link.
  const std::string real = std::filesystem::canonical(root).string() + "/";
  struct Case {
    std::string argument, folder;
  };
  const Case cases[] = {
      {root + "x/jump/..", real + "real/deep/"},
      {root + "x/./jump/../", real + "real/deep/"},
      {root + "x/jump/../inner/.", real + "real/deep/inner/"},
      {root + "x//jump", root + "x/jump/"},  // no "..": the link stays as written
      {root + "x/jump/../../deep/..", real + "real/"},
      // A part that does not resolve: as given, for the listing to refuse.
      {root + "missing/../x", root + "missing/../x/"},
  };
  for (const Case& c : cases) EXPECT_EQ(CScanCommand::AbsoluteFolder(c.argument), c.folder) << c.argument;
}

TEST(FolderArgumentTest, TheScanReadsTheFolderTheKernelResolves) {
  LinkedTree t;
  const ScanRun run = RunScan({"--defaults", "--format", "jsonl", t.tree.Path("x/jump/..")});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_NE(run.out.find("real/deep/found.txt"), std::string::npos) << run.out;
  EXPECT_EQ(run.out.find("wrong.txt"), std::string::npos) << run.out;
}

}  // namespace
