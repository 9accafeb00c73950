// The folder argument: ".." goes where the kernel takes it, through links,
// and the paths printed keep the argument as it was typed.
#include <gtest/gtest.h>

#include <string>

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

TEST(FolderArgumentTest, TheScanReadsTheFolderTheKernelResolves) {
  LinkedTree t;
  const ScanRun run = RunScan({"--defaults", "--format", "jsonl", t.tree.Path("x/jump/..")});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  // real/deep/found.txt, named below the argument as find and grep name it.
  EXPECT_NE(run.out.find("\"file\":\"" + t.tree.Path("x/jump/../found.txt") + "\""),
            std::string::npos)
      << run.out;
  EXPECT_EQ(run.out.find("wrong.txt"), std::string::npos) << run.out;
}

TEST(FolderArgumentTest, ARelativeParentFolderResolvesAsTheKernelDoes) {
  LinkedTree t;
  ScanRunOptions options;
  options.workingFolder = t.tree.Path("x");
  const ScanRun run = RunScan({"--defaults", "jump/.."}, options);
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.out, "jump/../found.txt\n  S 5:日本語です\n");
}

}  // namespace
