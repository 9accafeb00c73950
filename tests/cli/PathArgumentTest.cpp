// Several paths, files as well as folders, each printed as it was typed.
#include <gtest/gtest.h>

#include "cli/ScanCommand.h"
#include "tests/cli/ScanFixture.h"
#include "tests/cli/ScanProcess.h"

namespace {

class PathArgument : public GoldenTreeInRoot {};

TEST_F(PathArgument, FindingsComeInTheOrderOfThePaths) {
  const ScanRun run = Scan({"--defaults", "sub/deeper", "a.txt", "sub"});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.out,
            "sub/deeper/c.dat\n"
            "  U:0:日本語ですOK\n"
            "a.txt\n"
            "  S 3:日本語です\n"
            "sub/b.txt\n"
            "  J:1:日本^J\n");
  EXPECT_EQ(run.err, "");
}

// As find, grep and rg print them: below the argument as typed.
TEST_F(PathArgument, TheWorkingFolderPrintsAsDotSlash) {
  const ScanRun text = Scan({"-r", "--defaults", "."});
  EXPECT_EQ(text.exitCode, 0) << text.err;
  EXPECT_EQ(text.out,
            "./a.txt\n"
            "  S 3:日本語です\n"
            "./sub/b.txt\n"
            "  J:1:日本^J\n"
            "./sub/deeper/c.dat\n"
            "  U:0:日本語ですOK\n");
  const ScanRun jsonl = Scan({"--defaults", "--format", "jsonl", "./"});
  EXPECT_EQ(jsonl.out,
            R"({"file":"./a.txt","offset":3,"kind":0,"encoding":"Shift_JIS","label":"S 3:日本語です"})"
            "\n");
}

TEST_F(PathArgument, AFolderWithOrWithoutItsSlashPrintsOneSlash) {
  EXPECT_EQ(Scan({"--defaults", "sub"}).out, "sub/b.txt\n  J:1:日本^J\n");
  EXPECT_EQ(Scan({"--defaults", "sub/"}).out, "sub/b.txt\n  J:1:日本^J\n");
  // An absolute folder as well: as typed, not resolved.
  EXPECT_EQ(RunScan({"--defaults", tree.Path("sub/deeper/../")}).out,
            tree.Path("sub/deeper/../b.txt") + "\n  J:1:日本^J\n");
}

// As rg searches a file named on its command line: the extension filter is
// for the files a folder holds.
TEST_F(PathArgument, AFileNamedIsReadWhateverTheExtensionFilterSays) {
  const ScanRun run = Scan({"--defaults", "prog.exe", "."});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.out,
            "prog.exe\n"
            "  S 0:日本語です\n"
            "./a.txt\n"
            "  S 3:日本語です\n");
}

TEST_F(PathArgument, AHiddenFileOrALinkToAFileNamedIsRead) {
  tree.WriteFile(".hidden.txt", kSjisText);
  tree.Symlink(tree.Path("sub/b.txt"), "link.txt");
  const ScanRun run = Scan({"--defaults", ".hidden.txt", "link.txt"});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.out, ".hidden.txt\n  S 0:日本語です\nlink.txt\n  J:1:日本^J\n");
}

// GNU style: the path is named as typed, the others are scanned, and the
// status is that of a scan with unreadable entries.
TEST_F(PathArgument, APathThatDoesNotExistIsNamedAndTheOthersAreScanned) {
  const ScanRun run = Scan({"--defaults", "a.txt", "missing", "sub"});
  EXPECT_EQ(run.exitCode, 3);
  EXPECT_EQ(run.out, "a.txt\n  S 3:日本語です\nsub/b.txt\n  J:1:日本^J\n");
  EXPECT_EQ(run.err, "sokuro-scan: cannot scan 'missing': No such file or directory\n");
}

TEST_F(PathArgument, AnEntryThatCannotBeReadIsNamedBelowTheArgument) {
  tree.Symlink(tree.Path("gone.txt"), "sub/broken.txt");
  const ScanRun run = Scan({"--defaults", "sub"});
  EXPECT_EQ(run.exitCode, 3);
  EXPECT_EQ(run.err, "sokuro-scan: cannot read 'sub/broken.txt': No such file or directory\n");
}

TEST_F(PathArgument, EachKindOfPathIsToldApart) {
  using Kind = CScanCommand::PathCheck::Kind;
  tree.MakeFifo("fifo");
  tree.Symlink(tree.Path("sub"), "folder-link");
  EXPECT_EQ(CScanCommand::CheckPath(tree.Path("sub")).kind, Kind::kFolder);
  EXPECT_EQ(CScanCommand::CheckPath(tree.Path("folder-link")).kind, Kind::kFolder);
  EXPECT_EQ(CScanCommand::CheckPath(tree.Path("a.txt")).kind, Kind::kFile);
  const CScanCommand::PathCheck slash = CScanCommand::CheckPath(tree.Path("a.txt/"));
  EXPECT_EQ(slash.kind, Kind::kUnusable);
  EXPECT_EQ(slash.reason, "Not a directory");
  const CScanCommand::PathCheck fifo = CScanCommand::CheckPath(tree.Path("fifo"));
  EXPECT_EQ(fifo.kind, Kind::kUnusable);
  EXPECT_EQ(fifo.reason, "not a regular file or folder");
  EXPECT_EQ(CScanCommand::CheckPath(tree.Path("missing")).reason, "No such file or directory");
  EXPECT_EQ(CScanCommand::CheckPath("").kind, Kind::kUnusable);
}

}  // namespace
