// Paths whose bytes are not UTF-8 still give well-formed output, and the JSON
// form keeps the raw bytes.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>
#include <vector>

#include "tests/cli/ScanFixture.h"
#include "tests/cli/ScanProcess.h"

namespace {

// Standard base64 back to bytes; an independent check of the program's encoder.
std::string DecodeBase64(const std::string& text) {
  const std::string alphabet =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string bytes;
  unsigned bits = 0;
  int count = 0;
  for (char c : text) {
    if (c == '=') break;
    bits = (bits << 6) | static_cast<unsigned>(alphabet.find(c));
    count += 6;
    if (count >= 8) {
      count -= 8;
      bytes += static_cast<char>((bits >> count) & 0xFF);
    }
  }
  return bytes;
}

std::vector<nlohmann::json> Lines(const std::string& jsonl) {
  std::vector<nlohmann::json> lines;
  std::istringstream in(jsonl);
  for (std::string line; std::getline(in, line);) lines.push_back(nlohmann::json::parse(line));
  return lines;
}

class NonUtf8Path : public ::testing::Test {
 protected:
  void SetUp() override {
    tree.WriteFile("a.txt", kSjisText);
    badFile = tree.WriteFile("bad\xff/e.txt", kSjisText);
  }
  TempTree tree;
  std::string badFile;
};

TEST_F(NonUtf8Path, JsonlReplacesBadBytesAndKeepsRawPathInBase64) {
  ScanRun run = RunScan({"-r", "--format", "jsonl", tree.Root()});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  std::vector<nlohmann::json> lines = Lines(run.out);
  ASSERT_EQ(lines.size(), 2u) << run.out;

  EXPECT_EQ(lines[0]["file"], tree.Path("a.txt"));
  EXPECT_FALSE(lines[0].contains("file_bytes"));

  EXPECT_EQ(lines[1]["file"], tree.Path("bad\uFFFD/e.txt"));
  ASSERT_TRUE(lines[1].contains("file_bytes"));
  EXPECT_EQ(DecodeBase64(lines[1]["file_bytes"]), badFile);
  EXPECT_EQ(lines[1]["label"], "S 0:日本語です");
}

// A name in Shift_JIS is shown decoded; the JSON form keeps its bytes.
TEST(ShiftJisPath, TextShowsItAsJapanese) {
  TempTree tree;
  const std::string file = tree.WriteFile("\x93\xfa\x96\x7b/\x95\x5c.txt", kSjisText);  // 日本/表.txt
  ScanRun run = RunScan({"-r", tree.Root()});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.out, WithRoot("{root}/日本/表.txt\n  S 0:日本語です\n", tree));
  run = RunScan({"-r", "--format", "jsonl", tree.Root()});
  const std::vector<nlohmann::json> lines = Lines(run.out);
  ASSERT_EQ(lines.size(), 1u) << run.out;
  EXPECT_EQ(DecodeBase64(lines[0]["file_bytes"]), file);
}

TEST_F(NonUtf8Path, TextShowsReplacementCharacter) {
  ScanRun run = RunScan({"-r", tree.Root()});
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.out, WithRoot(
      "{root}/a.txt\n"
      "  S 0:日本語です\n"
      "{root}/bad\uFFFD/e.txt\n"
      "  S 0:日本語です\n",
      tree));
}

// A folder typed with a byte that is not UTF-8 keeps it: the text shows
// U+FFFD, and the JSON form has the bytes of the path as typed.
TEST_F(NonUtf8Path, ARelativeArgumentKeepsItsBytes) {
  ScanRunOptions options;
  options.workingFolder = tree.Root();
  ScanRun text = RunScan({"bad\xff"}, options);
  EXPECT_EQ(text.exitCode, 0) << text.err;
  EXPECT_EQ(text.out, "bad\uFFFD/e.txt\n  S 0:日本語です\n");
  ScanRun jsonl = RunScan({"--format", "jsonl", "bad\xff/"}, options);
  const std::vector<nlohmann::json> lines = Lines(jsonl.out);
  ASSERT_EQ(lines.size(), 1u) << jsonl.out;
  EXPECT_EQ(lines[0]["file"], "bad\uFFFD/e.txt");
  EXPECT_EQ(DecodeBase64(lines[0]["file_bytes"]), "bad\xff/e.txt");
  ScanRun missing = RunScan({"gone\xff"}, options);
  EXPECT_EQ(missing.err, "sokuro-scan: cannot scan 'gone\uFFFD': No such file or directory\n");
}

}  // namespace
