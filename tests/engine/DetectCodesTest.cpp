#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ScanEngine.h"
#include "tests/support/TempTree.h"

using namespace std::string_literals;

namespace {

// Shift-JIS (code page 932) text.
const std::string kNichi = "\x93\xfa", kHon = "\x96\x7b", kGo = "\x8c\xea", kDe = "\x82\xc5";
const std::string kSjis4 = kNichi + kHon + kGo + kDe;  // 日本語で
// The same four characters as UTF-16LE; text of nothing but kanji has no zero
// byte, so the wide cases end with a line feed.
const std::string kWide4 = "\xe5\x65\x2c\x67\x9e\x8a\x67\x30"s;
const std::string kWideLf = "\n\0"s;
const std::string kThaiKoKai = "\x01\x0e"s;  // U+0E01, no code page 932 form

struct Finding {
  int kind;
  int offset;
  std::string label;
  friend bool operator==(const Finding&, const Finding&) = default;
  friend std::ostream& operator<<(std::ostream& os, const Finding& f) {
    os << "{" << f.kind << ", " << f.offset << ", \"";
    for (unsigned char c : f.label)
      if (c >= 0x20 && c < 0x7F) os << c; else os << "\\x" << std::hex << int(c) << std::dec;
    return os << "\"}";
  }
};

std::vector<Finding> Detect(const std::string& bytes) {
  CScanEngine engine;
  CResultList results;
  engine.DetectInBuffer("/t/a.txt", {reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()},
                        &results);
  std::vector<Finding> out;
  for (const auto& r : results) {
    EXPECT_EQ(r.m_strFile, "/t/a.txt");
    out.push_back({r.m_nKind, r.m_nOffset, r.m_strLabel});
  }
  return out;
}

struct DetectCase {
  const char* name;
  std::string bytes;
  std::vector<Finding> expected;
};

std::string Repeat(const std::string& s, int n) {
  std::string out;
  for (int k = 0; k < n; ++k) out += s;
  return out;
}

const DetectCase kCases[] = {
    {"asciiOnly", "plain ASCII text\r\n", {}},
    {"empty", "", {}},
    {"kanjiAfterThreeLetters", "abc" + kSjis4 + "!", {{0, 3, "S 3:" + kSjis4 + "!"}}},
    {"runOfThreeThenLaterRunOfFour", kNichi + kHon + kGo + "xyz" + kSjis4,
     {{0, 9, "S 9:" + kSjis4}}},
    {"runOfThreeOnly", "a" + kNichi + kHon + kGo + "b", {}},
    {"runOfFourAtVeryEnd", "ab" + kSjis4, {{0, 2, "S 2:" + kSjis4}}},
    {"runCutByEndOfBuffer", "ab" + kNichi + kHon + kGo + "\x82", {}},
    {"halfWidthKatakanaOnly", "\xb1\xb2\xb3\xb4\xb5\xb6\xb7\xb8", {}},
    {"excerptCutAt100Bytes", "x" + Repeat(kNichi, 60), {{0, 1, "S 1:" + Repeat(kNichi, 50)}}},
    {"isoJis", "Hi \x1b$BF|K\\\x1b(B ok", {{20, 3, "J:3:" + kNichi + kHon + " ok"}}},
    {"jisEscapeAtEndOfBuffer", "abc\x1b$B", {{20, 3, "J:3:"}}},
    {"jisEscapeCutByEndOfBuffer", "abc\x1b$", {}},
    {"jis1978AndRomanEscapesDoNotCount", "a\x1b$@F|\x1b(Jb", {}},
    {"jisThenShiftJisInOffsetOrder", "\x1b$B$\"\x1b(B" + kSjis4,
     {{20, 0, "J:0:\x82\xa0" + kSjis4}, {0, 8, "S 8:" + kSjis4}}},
    {"jisExcerptEndsAtPairOutsideRange", "\x1b$B$\"\n$\"", {{20, 0, "J:0:\x82\xa0"}}},
    {"shiftJisFirstOnly", kSjis4 + "--" + kSjis4, {{0, 0, "S 0:" + kSjis4 + "--" + kSjis4}}},
    {"utf16Japanese", kWide4 + kWideLf, {{10, 0, "U:0:" + kSjis4 + "\n"}}},
    {"utf16EnglishOnly", "H\0e\0l\0l\0o\0 \0w\0o\0r\0l\0d\0"s, {}},
    {"utf16ThreeKanjiThenZeroUnit", kWide4.substr(0, 6) + "\0\0"s + "abc", {}},
    {"utf16AfterEnglish", "A\0B\0"s + kWide4 + kWideLf, {{10, 4, "U:4:" + kSjis4 + "\n"}}},
    {"utf16CharWithoutFormBlocksOffsetZero", kThaiKoKai + kWide4 + kWideLf,
     {{10, 2, "U:2:" + kSjis4 + "\n"}}},
    {"utf16CharWithoutFormShownAsQuestionMark", kWide4 + kThaiKoKai + "\x59\x30"s + kWideLf,
     {{10, 0, "U:0:" + kSjis4 + "?\x82\xb7\n"}}},
    {"utf16ExcerptCutAt50Units", Repeat("\xe5\x65", 60) + kWideLf, {{10, 0, "U:0:" + Repeat(kNichi, 50)}}},
    {"zeroByteTurnsOffShiftJisAndJis", kSjis4 + "\x1b$B" + "\0"s, {}},
};

class DetectCodesTest : public ::testing::TestWithParam<DetectCase> {};

TEST_P(DetectCodesTest, FindsFirstOccurrences) {
  EXPECT_EQ(Detect(GetParam().bytes), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, DetectCodesTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DetectCodesTest, OnlyTheFirst20000BytesCount) {
  std::string lateKanji = std::string(20000, 'a') + kSjis4;
  EXPECT_TRUE(Detect(lateKanji).empty());
  // A run that straddles the limit is cut: the bytes beyond it are never seen.
  std::string straddling = std::string(19996, 'a') + kSjis4;
  EXPECT_TRUE(Detect(straddling).empty());
  std::string justInside = std::string(19992, 'a') + kSjis4;
  ASSERT_EQ(Detect(justInside).size(), 1u);
  // A zero byte beyond the limit does not make the text wide.
  EXPECT_EQ(Detect(kSjis4 + std::string(20000, 'a') + "\0"s).size(), 1u);
}

TEST(DetectCodesTest, ExcerptNeverReachesBeyondTheBytesRead) {
  // The excerpt of a run 8 bytes before the limit holds exactly those 8 bytes.
  auto found = Detect(std::string(19992, 'a') + kSjis4 + "zzzz");
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].label, "S 19992:" + kSjis4);
}

TEST(DetectCodesTest, ReadsFilesThroughTheFilter) {
  TempTree tree;
  CScanEngine engine;
  struct FileCase {
    const char* name;
    std::string bytes;
    size_t findings;
  };
  const FileCase files[] = {
      {"notes.txt", "abc" + kSjis4, 1},
      {"readme", kSjis4, 1},
      {"setup.exe", kSjis4, 0},   // on the exclusion list
      {"movie.avi", kSjis4, 0},   // fixed exclusion
      {"lib.DLL", kSjis4, 0},
      {"empty.txt", "", 0},
      {"late.txt", std::string(20000, ' ') + kSjis4, 0},
  };
  for (const auto& f : files) {
    CResultList results;
    engine.DetectCodes(tree.WriteFile(f.name, f.bytes), &results);
    EXPECT_EQ(results.size(), f.findings) << f.name;
  }
  CResultList results;
  engine.DetectCodes(tree.Path("missing.txt"), &results);
  EXPECT_TRUE(results.empty());
}

TEST(DetectCodesTest, FollowsLinksToFilesAndNeverBlocksOnAFifo) {
  TempTree tree;
  CScanEngine engine;
  std::string target = tree.WriteFile("target.txt", kSjis4);
  std::string link = tree.Symlink(target, "link.txt");
  std::string fifo = tree.MakeFifo("pipe.txt");  // no writer: reading it would block
  std::string dangling = tree.Symlink(tree.Path("nowhere.txt"), "dangling.txt");

  CResultList results;
  engine.DetectCodes(link, &results);
  ASSERT_EQ(results.size(), 1u);
  EXPECT_EQ(results.front().m_strFile, link);
  results.clear();
  engine.DetectCodes(fifo, &results);
  engine.DetectCodes(dangling, &results);
  engine.DetectCodes("/dev/null", &results);
  EXPECT_TRUE(results.empty());
}

}  // namespace
