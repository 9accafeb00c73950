// -l/--files-with-matches, -0/--null and -q/--quiet.
#include <gtest/gtest.h>

#include <cstdio>

#include "cli/OutputFile.h"
#include "cli/TextFindingWriter.h"
#include "tests/cli/ScanFixture.h"
#include "tests/cli/ScanProcess.h"

namespace {

using namespace std::string_literals;

class ListAndQuiet : public GoldenTreeInRoot {};

TEST_F(ListAndQuiet, FilesWithMatchesNamesEachFileOnceAsGiven) {
  // Two findings, one name.
  tree.WriteFile("sub/deeper/two.txt", "\x1b$B" "F|K\\" "\x1b(B " + kSjisText);
  const ScanRun run = Scan({"-r", "--defaults", "-l", "."});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  const std::string deeper = run.out.substr(run.out.find("./sub/deeper/"));
  EXPECT_EQ(run.out.substr(0, run.out.size() - deeper.size()), "./a.txt\n./sub/b.txt\n");
  // The two files of one folder in the file system's order.
  EXPECT_TRUE(deeper == "./sub/deeper/c.dat\n./sub/deeper/two.txt\n" ||
              deeper == "./sub/deeper/two.txt\n./sub/deeper/c.dat\n")
      << deeper;
  EXPECT_EQ(Scan({"--files-with-matches", "--defaults", "sub", "a.txt"}).out, "sub/b.txt\na.txt\n");
}

TEST_F(ListAndQuiet, NullEndsEachNameWithANulByte) {
  EXPECT_EQ(Scan({"-r", "--defaults", "-l0", "."}).out,
            "./a.txt\0./sub/b.txt\0./sub/deeper/c.dat\0"s);
  // In the text format the NUL takes the newline's place after the path.
  EXPECT_EQ(Scan({"--defaults", "--null", "a.txt", "sub"}).out,
            "a.txt\0  S 3:日本語です\nsub/b.txt\0  J:1:日本^J\n"s);
  // The JSON Lines format has no bare names: it stays as it is.
  EXPECT_EQ(Scan({"--defaults", "-0", "--format", "jsonl", "a.txt"}).out,
            Scan({"--defaults", "--format", "jsonl", "a.txt"}).out);
}

// The names of -l are for other programs: the bytes of the name, as it was
// typed and as the folder lists it, not the text format's Shift_JIS decoding
// or its U+FFFD.
TEST_F(ListAndQuiet, FilesWithMatchesWritesTheNameByteForByte) {
  tree.WriteFile("\x93\xfa\x96\x7b/\xff.txt", kSjisText);  // 日本/ and a byte that is neither
  const ScanRun run = Scan({"-l", "\x93\xfa\x96\x7b"});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.out, "\x93\xfa\x96\x7b/\xff.txt\n");
  EXPECT_EQ(Scan({"\x93\xfa\x96\x7b"}).out, "日本/\uFFFD.txt\n  S 0:日本語です\n");
}

TEST_F(ListAndQuiet, QuietPrintsNothingAndTellsByItsStatus) {
  const ScanRun found = Scan({"-q", "-r", "."});
  EXPECT_EQ(found.exitCode, 0);
  EXPECT_EQ(found.out, "");
  EXPECT_EQ(found.err, "");
  const ScanRun none = Scan({"--quiet", "--defaults", "plain.txt", "sub/notes.log"});
  EXPECT_EQ(none.exitCode, 1);
  EXPECT_EQ(none.out, "");
  EXPECT_EQ(none.err, "");
  // Not with -l either.
  EXPECT_EQ(Scan({"-q", "-l", "a.txt"}).out, "");
}

// As grep -q: the first finding answers, whatever comes after it (here a path
// that is never looked at, so never named); without a finding an error
// outweighs "not found".
TEST_F(ListAndQuiet, QuietStopsAtTheFirstFindingAndErrorsOutweighNotFound) {
  const ScanRun first = Scan({"-q", "a.txt", "missing"});
  EXPECT_EQ(first.exitCode, 0);
  EXPECT_EQ(first.err, "");
  const ScanRun after = Scan({"-q", "missing", "a.txt"});
  EXPECT_EQ(after.exitCode, 0);
  EXPECT_EQ(after.err, "sokuro-scan: cannot scan 'missing': No such file or directory\n");

  EXPECT_EQ(Scan({"-q", "missing"}).exitCode, 2);
  EXPECT_EQ(Scan({"-q", "missing", "plain.txt"}).exitCode, 3);
  tree.Symlink(tree.Path("gone.txt"), "empty/broken.txt");
  const ScanRun unreadable = Scan({"-q", "empty"});
  EXPECT_EQ(unreadable.exitCode, 3);
  EXPECT_EQ(unreadable.err, "sokuro-scan: cannot read 'empty/broken.txt': No such file or directory\n");
}

// The writer alone: the name once per file, each finding only without
// kNamesOnly, and the chosen end of a name.
TEST(TextFindingWriterTest, NamesOnlyAndNullAfterName) {
  const auto written = [](CTextFindingWriter::Content content, bool null) {
    std::FILE* file = std::tmpfile();
    COutputFile output(file);
    CTextFindingWriter writer(output, content, null);
    for (const char* path : {"a/x\n.txt", "a/x\n.txt", "b"}) {
      CResultRecord record;
      record.m_strFile = path;
      record.m_strLabel = "S 0:abc";
      writer.Write(record);
    }
    output.Flush();
    std::string text(256, '\0');
    std::rewind(file);
    text.resize(std::fread(text.data(), 1, text.size(), file));
    std::fclose(file);
    return text;
  };
  using Content = CTextFindingWriter::Content;
  EXPECT_EQ(written(Content::kNamesOnly, false), "a/x\n.txt\nb\n");
  EXPECT_EQ(written(Content::kNamesOnly, true), "a/x\n.txt\0b\0"s);
  EXPECT_EQ(written(Content::kFindings, false), "a/x^J.txt\n  S 0:abc\n  S 0:abc\nb\n  S 0:abc\n");
  EXPECT_EQ(written(Content::kFindings, true), "a/x^J.txt\0  S 0:abc\n  S 0:abc\nb\0  S 0:abc\n"s);
}

TEST(OutputFileTest, AClosedStreamFailsAtTheFirstWriteWithBadDescriptor) {
  std::FILE* file = std::tmpfile();
  COutputFile output(file, true);
  output.Flush();
  EXPECT_FALSE(output.Failed()) << "nothing written, nothing wrong";
  output.Write("x");
  EXPECT_TRUE(output.Failed());
  EXPECT_EQ(output.ErrorText(), "Bad file descriptor");
  std::fclose(file);
}

}  // namespace
