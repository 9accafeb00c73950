// The progress line and the summary on a terminal (a pseudo-terminal here).
#include <gtest/gtest.h>

#include <regex>

#include "tests/cli/ScanFixture.h"
#include "tests/cli/ScanProcess.h"

namespace {

TEST(Terminal, ScreenEndsWithFindingsAndSummaryAfterProgress) {
  TempTree tree;
  BuildGoldenTree(tree);
  PtyRun run = RunScanOnPty({"-r", tree.Root()}, 200);
  EXPECT_EQ(run.exitCode, 0);

  // The progress line was drawn in place at least once.
  EXPECT_TRUE(std::regex_search(
      run.output, std::regex("\r\x1b\\[K[0-9]+ files? examined, [0-9]+ folders? listed: /")))
      << run.output;
  // Each progress line was erased before findings shared its line, and the
  // last one gave way to the summary: the screen holds nothing else.
  EXPECT_EQ(ScreenText(run.output), WithRoot(
      "{root}/a.txt\n"
      "  S 3:日本語です\n"
      "{root}/sub/b.txt\n"
      "  J:1:日本^J\n"
      "{root}/sub/deeper/c.dat\n"
      "  U:0:日本語ですOK\n"
      "6 files examined, 3 folders listed, 3 findings\n",
      tree));
}

TEST(Terminal, SummaryCountsWithoutSubfolders) {
  TempTree tree;
  BuildGoldenTree(tree);
  PtyRun run = RunScanOnPty({"--format", "jsonl", tree.Root()}, 200);
  EXPECT_EQ(run.exitCode, 0);
  std::string screen = ScreenText(run.output);
  EXPECT_EQ(screen.substr(screen.find('\n') + 1),
            "3 files examined, 1 folder listed, 1 finding\n");
}

TEST(Terminal, LongPathIsCutFromTheLeftToFitTheWidth) {
  TempTree tree;
  const std::string file =
      tree.WriteFile("a-folder-with-a-rather-long-name/and-a-file-name-that-goes-on-and-on.txt",
                     "ASCII only\n");
  PtyRun run = RunScanOnPty({tree.Path("a-folder-with-a-rather-long-name")}, 60);
  EXPECT_EQ(run.exitCode, 0);
  // 59 columns: the counts (34), then "..." and the path's last 22 characters.
  const std::string progress = "\r\x1b[K1 file examined, 1 folder listed: ..." +
                               file.substr(file.size() - 22) + "\r\x1b[K";
  EXPECT_NE(run.output.find(progress), std::string::npos) << run.output;
  EXPECT_EQ(ScreenText(run.output), "1 file examined, 1 folder listed, 0 findings\n");
}

// --quiet is quiet on a terminal too: no progress line, no summary.
TEST(Terminal, QuietShowsNothing) {
  TempTree tree;
  BuildGoldenTree(tree);
  PtyRun run = RunScanOnPty({"-q", "-r", tree.Root()}, 200);
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.output, "");
}

// Several paths make one scan: one summary, counting them all.
TEST(Terminal, OneSummaryForSeveralPaths) {
  TempTree tree;
  BuildGoldenTree(tree);
  PtyRun run = RunScanOnPty({"--format", "jsonl", tree.Path("sub"), tree.Path("a.txt")}, 200);
  EXPECT_EQ(run.exitCode, 0);
  const std::string screen = ScreenText(run.output);
  EXPECT_EQ(screen.substr(screen.rfind('\n', screen.size() - 2) + 1),
            "3 files examined, 1 folder listed, 2 findings\n");
}

}  // namespace
