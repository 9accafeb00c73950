// The output formats, checked byte for byte against a fixed tree.
#include <gtest/gtest.h>

#include "tests/cli/ScanFixture.h"
#include "tests/cli/ScanProcess.h"

namespace {

// GoogleTest builds a new fixture object for each test, so each one fills and scans a tree of its
// own and can add files without changing what another test expects.
class GoldenOutput : public ::testing::Test {
 protected:
  void SetUp() override { BuildGoldenTree(tree); }
  TempTree tree;
};

// The expected lines also fix the order: a folder's own file comes before those of its subfolders.
// Inside the raw strings \n stays a backslash and an n, the JSON escape of the line feed found in
// b.txt; the "\n" after each raw string is the real end of the line.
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

// The line feed in b.txt's label is written as ^J here, so each finding keeps to one line.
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

// The tree is the same as above, but without -r the findings in sub/ and sub/deeper/ must not
// appear.
TEST_F(GoldenOutput, WithoutSubfoldersOnlyTheFolderItself) {
  ScanRun run = RunScan({"--format=jsonl", tree.Root()});
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.out, WithRoot(
      R"({"file":"{root}/a.txt","offset":3,"kind":0,"encoding":"Shift_JIS","label":"S 3:日本語です"})" "\n",
      tree));
  EXPECT_EQ(run.err, "");
}

// As find and grep print them: below the folder as it was typed.
TEST_F(GoldenOutput, RelativeFolderGivesPathsBelowItAsTyped) {
  ScanRunOptions options;
  options.workingFolder = tree.Root();
  // The argument leads back to sub, so b.txt is found again and c.dat is reached through "deeper"
  // a second time; the printed paths keep the unreduced "deeper/..".
  ScanRun run = RunScan({"-r", "./sub/deeper/..", "--defaults"}, options);
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.out,
            "./sub/deeper/../b.txt\n"
            "  J:1:日本^J\n"
            "./sub/deeper/../deeper/c.dat\n"
            "  U:0:日本語ですOK\n");
  EXPECT_EQ(run.err, "");
}

TEST_F(GoldenOutput, AnExcerptCutInsideACharacterEndsBeforeIt) {
  // "本" five times and a line feed make 11 bytes, so the 100-byte excerpt ends
  // after the lead byte of the 45th "本" that follows.
  TempTree cut;
  std::string text = "abc";
  for (int i = 0; i < 5; ++i) text += "\x96\x7b";
  text += "\n";
  // The excerpt starts at offset 3, after "abc". Its first 11 bytes leave 89, which is 44
  // characters of two bytes and one odd byte. Eighty characters are 160 bytes, so the limit ends
  // the excerpt and not the end of the file.
  for (int i = 0; i < 80; ++i) text += "\x96\x7b";
  cut.WriteFile("cut.txt", text);
  std::string excerpt;
  for (int i = 0; i < 44; ++i) excerpt += "本";

  ScanRun jsonl = RunScan({"--format", "jsonl", cut.Root()});
  EXPECT_EQ(jsonl.exitCode, 0);
  // The closing "\"}\n" is an ordinary literal because excerpt is joined at run time, between the
  // two halves of the JSON line.
  EXPECT_EQ(jsonl.out, WithRoot(R"({"file":"{root}/cut.txt","offset":3,"kind":0,)"
                                R"("encoding":"Shift_JIS","label":"S 3:本本本本本\n)" +
                                    excerpt + "\"}\n",
                                cut));
  ScanRun plain = RunScan({cut.Root()});
  EXPECT_EQ(plain.exitCode, 0);
  EXPECT_EQ(plain.out, WithRoot("{root}/cut.txt\n  S 3:本本本本本^J" + excerpt + "\n", cut));
}

// EUC-JP text is found as such; UTF-8 text is no finding at all, and a
// program's UTF-16LE strings are read only with --binary.
TEST(GoldenKinds, EucJpFoundUtf8NotAndBinaryFormatsOnlyWhenAsked) {
  TempTree tree;
  tree.WriteFile("e.txt", "abc\xc6\xfc\xcb\xdc\xb8\xec\xa4\xc7\xa4\xb9");
  tree.WriteFile("u8.txt", "\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e\xe3\x81\xa7\xe3\x81\x99");
  // "\x7F" stands apart from "ELF" because a hex escape would take the E as another digit. The
  // pieces with zero bytes are given their length, since a plain C string would end at the first
  // zero. The parts before the text add up to 4 + 3 + 9 + 8 + 40 = 64 bytes, the offset expected
  // below.
  tree.WriteFile("bin/prog", "\x7F" "ELF\x02\x01\x01" + std::string(9, '\0') +
                                 std::string("\x03\0\x3E\0\x01\0\0\0", 8) + std::string(40, '\0') +
                                 std::string("\xe5\x65\x2c\x67\x9e\x8a\x67\x30\0\0", 10));
  const std::string eucLine =
      R"({"file":"{root}/e.txt","offset":3,"kind":30,"encoding":"EUC-JP","label":"E:3:日本語です"})" "\n";
  ScanRun run = RunScan({"-r", "--format", "jsonl", tree.Root()});
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.out, WithRoot(eucLine, tree));
  ScanRun text = RunScan({"-r", tree.Root()});
  EXPECT_EQ(text.out, WithRoot("{root}/e.txt\n  E:3:日本語です\n", tree));

  // --binary adds to the findings and replaces none: the EUC-JP line stays, and comes first
  // because e.txt lies in the folder itself and prog in a subfolder.
  ScanRun binary = RunScan({"-r", "--binary", "--format", "jsonl", tree.Root()});
  EXPECT_EQ(binary.exitCode, 0);
  EXPECT_EQ(binary.out,
            WithRoot(eucLine +
                         R"({"file":"{root}/bin/prog","offset":64,"kind":10,"encoding":"UTF-16LE","label":"U:64:日本語で"})"
                         "\n",
                     tree));
}

// Finding nothing is a success here, with status 0; only with -q do the tests expect 1 for it. The
// fixture's own tree is left alone, as it has findings.
TEST_F(GoldenOutput, FolderWithoutFindingsSucceedsSilently) {
  TempTree empty;
  empty.WriteFile("readme.txt", "ASCII only\n");
  ScanRun run = RunScan({"-r", "--format", "jsonl", empty.Root()});
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "");
}

}  // namespace
