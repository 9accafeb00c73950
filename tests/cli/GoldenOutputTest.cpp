// The output formats, checked byte for byte against a fixed tree.
#include <gtest/gtest.h>

#include "tests/cli/ScanFixture.h"
#include "tests/cli/ScanProcess.h"

namespace {

class GoldenOutput : public ::testing::Test {
 protected:
  void SetUp() override { BuildGoldenTree(tree); }
  TempTree tree;
};

TEST_F(GoldenOutput, JsonlWithSubfolders) {
  ScanRun run = RunScan({"-r", "--format", "jsonl", tree.Root()});
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.out, WithRoot(
      R"({"file":"{root}/a.txt","offset":3,"kind":0,"encoding":"Shift_JIS","label":"S 3:日本語です"})" "\n"
      R"({"file":"{root}/sub/b.txt","offset":1,"kind":20,"encoding":"ISO-2022-JP","label":"J:1:日本\n"})" "\n"
      R"({"file":"{root}/sub/deeper/c.dat","offset":0,"kind":10,"encoding":"UTF-16LE","label":"U:0:日本語ですOK"})" "\n",
      tree));
  // stderr is not a terminal: no progress line, no summary.
  EXPECT_EQ(run.err, "");
}

TEST_F(GoldenOutput, TextWithSubfolders) {
  ScanRun run = RunScan({"--subfolders", tree.Root()});
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.out, WithRoot(
      "{root}/a.txt\n"
      "  S 3:日本語です\n"
      "{root}/sub/b.txt\n"
      "  J:1:日本^J\n"
      "{root}/sub/deeper/c.dat\n"
      "  U:0:日本語ですOK\n",
      tree));
  EXPECT_EQ(run.err, "");
}

TEST_F(GoldenOutput, WithoutSubfoldersOnlyTheFolderItself) {
  ScanRun run = RunScan({"--format=jsonl", tree.Root()});
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.out, WithRoot(
      R"({"file":"{root}/a.txt","offset":3,"kind":0,"encoding":"Shift_JIS","label":"S 3:日本語です"})" "\n",
      tree));
  EXPECT_EQ(run.err, "");
}

TEST_F(GoldenOutput, RelativeFolderGivesAbsolutePaths) {
  ScanRunOptions options;
  options.workingFolder = tree.Root();
  ScanRun run = RunScan({"-r", "./sub/deeper/..", "--defaults"}, options);
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.out, WithRoot(
      "{root}/sub/b.txt\n"
      "  J:1:日本^J\n"
      "{root}/sub/deeper/c.dat\n"
      "  U:0:日本語ですOK\n",
      tree));
  EXPECT_EQ(run.err, "");
}

TEST_F(GoldenOutput, AnExcerptCutInsideACharacterEndsBeforeIt) {
  // "本" five times and a line feed make 11 bytes, so the 100-byte excerpt ends
  // after the lead byte of the 45th "本" that follows.
  TempTree cut;
  std::string text = "abc";
  for (int i = 0; i < 5; ++i) text += "\x96\x7b";
  text += "\n";
  for (int i = 0; i < 80; ++i) text += "\x96\x7b";
  cut.WriteFile("cut.txt", text);
  std::string excerpt;
  for (int i = 0; i < 44; ++i) excerpt += "本";

  ScanRun jsonl = RunScan({"--format", "jsonl", cut.Root()});
  EXPECT_EQ(jsonl.exitCode, 0);
  EXPECT_EQ(jsonl.out, WithRoot(R"({"file":"{root}/cut.txt","offset":3,"kind":0,)"
                                R"("encoding":"Shift_JIS","label":"S 3:本本本本本\n)" +
                                    excerpt + "\"}\n",
                                cut));
  ScanRun plain = RunScan({cut.Root()});
  EXPECT_EQ(plain.exitCode, 0);
  EXPECT_EQ(plain.out, WithRoot("{root}/cut.txt\n  S 3:本本本本本^J" + excerpt + "\n", cut));
}

TEST_F(GoldenOutput, FolderWithoutFindingsSucceedsSilently) {
  TempTree empty;
  empty.WriteFile("readme.txt", "ASCII only\n");
  ScanRun run = RunScan({"-r", "--format", "jsonl", empty.Root()});
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "");
}

}  // namespace
