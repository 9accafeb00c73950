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
// UTF-8 text: its kana, kanji and Hangul fit the Shift_JIS byte classes.
const std::string kUtf8Kana = "\xe3\x81\x82\xe3\x81\x84\xe3\x81\x86\xe3\x81\x88\xe3\x81\x8a";
const std::string kUtf8Nihongo = "\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e\xe3\x81\xa7\xe3\x81\x99";
const std::string kUtf8Hangul = "\xed\x95\x9c\xea\xb5\xad\xec\x96\xb4\xec\x9e\x85\xeb\x8b\x88";
// EUC-JP text: JIS X 0208 pairs, half-width katakana, a JIS X 0212 character.
const std::string kEucNichi = "\xc6\xfc", kEucHon = "\xcb\xdc", kEucGo = "\xb8\xec";
const std::string kEuc4 = kEucNichi + kEucHon + kEucGo + "\xa4\xc7";  // 日本語で
const std::string kEucKana4 = "\x8e\xb1\x8e\xb2\x8e\xb3\x8e\xb4";  // ｱｲｳｴ
const std::string kEucKou = "\x8f\xb0\xa1";  // 丂, JIS X 0212: no code page 932 form
// Shift_JIS level-2 kanji whose bytes all lie in 0xA1-0xFE (爍爐爛爨): the same
// bytes are EUC-JP characters too (燹燿爍爐).
const std::string kSjisLevel2 = "\xe0\xa1\xe0\xa2\xe0\xa3\xe0\xa4";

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
    // UTF-8 text is not Shift_JIS; the Shift_JIS part of a file that holds both is.
    {"utf8KanaIsNotShiftJis", "abc" + kUtf8Kana + "\n", {}},
    {"utf8KanjiIsNotShiftJis", kUtf8Nihongo, {}},
    {"utf8HangulIsNotShiftJis", kUtf8Hangul + " " + kUtf8Hangul, {}},
    {"utf8CharactersBetweenAsciiAreNotShiftJis", "a" + kUtf8Nihongo.substr(0, 3) + "b" +
                                                    kUtf8Nihongo.substr(3, 3) + "c" + kUtf8Kana, {}},
    {"utf8ThenShiftJis", kUtf8Nihongo + " and " + kSjis4, {{0, 20, "S 20:" + kSjis4}}},
    {"shiftJisThenUtf8", kSjis4 + " " + kUtf8Kana,
     {{0, 0, "S 0:" + kSjis4 + " " + kUtf8Kana}}},
    // Read as Shift_JIS the UTF-8 kana are no Japanese text; the first run that
    // reads as Japanese begins in the last two of them, right before 日本語で.
    {"shiftJisRightAfterUtf8InOneStretch", kUtf8Kana + kSjis4,
     {{0, 7, "S 7:" + kUtf8Kana.substr(7) + kSjis4}}},
    // A head that is EUC-JP text is searched for EUC-JP text, not for Shift_JIS.
    {"eucJpJisX0208", "abc" + kEuc4 + "\xa4\xb9", {{30, 3, "E:3:" + kSjis4 + "\x82\xb7"}}},
    {"eucJpHalfWidthKatakana", kEucKana4, {{30, 0, "E:0:\xb1\xb2\xb3\xb4"}}},
    {"eucJpJisX0212ShownAsQuestionMark", "x" + kEucKou + kEucNichi + kEucHon + kEucGo,
     {{30, 1, "E:1:?" + kNichi + kHon + kGo}}},
    {"eucJpRunOfThreeThenLaterRunOfFour", kEucNichi + kEucHon + kEucGo + "xyz" + kEuc4,
     {{30, 9, "E:9:" + kSjis4}}},
    {"eucJpKanaWithoutBytesAboveDf", "\xa4\xa2\xa4\xa4\xa4\xa6\xa4\xa8",
     {{30, 0, "E:0:\x82\xa0\x82\xa2\x82\xa4\x82\xa6"}}},
    {"eucJpRunOfThreeOnly", "a" + kEucNichi + kEucHon + kEucGo + "b", {}},
    {"eucJpCharacterCutByEndOfBuffer", "ab" + kEuc4 + "\xc6", {{30, 2, "E:2:" + kSjis4}}},
    {"eucJpAndJisInOffsetOrder", kEuc4 + "\x1b$B$\"\x1b(B",
     {{30, 0, "E:0:" + kSjis4 + "\x1b$B$\"\x1b(B"}, {20, 8, "J:8:\x82\xa0"}}},
    {"eucJpExcerptCutAt100Bytes", kEuc4 + "a" + Repeat(kEucNichi, 60),
     {{30, 0, "E:0:" + kSjis4 + "a" + Repeat(kNichi, 45)}}},
    {"eucJpByteOutsideEucIsShiftJisHead", kEuc4 + "\x82\xa0" + kSjis4,
     {{0, 8, "S 8:\x82\xa0" + kSjis4}}},
    // Four rare level-2 kanji and nothing else read as Japanese in neither
    // code: 爍爐爛爨 as Shift_JIS, 燹燿爍爐 as EUC-JP.
    {"level2KanjiOnlyIsNoJapaneseText", "ab" + kSjisLevel2, {}},
    // With kana after them they are Shift_JIS text: 0x82 is no EUC-JP byte.
    {"shiftJisLevel2WithKanaStaysShiftJis", "ab" + kSjisLevel2 + Repeat("\x82\xa0\x82\xa2\x82\xa4", 4),
     {{0, 2, "S 2:" + kSjisLevel2 + Repeat("\x82\xa0\x82\xa2\x82\xa4", 4)}}},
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

TEST(DetectCodesTest, ACharacterCutAtTheLimitKeepsAHeadWhatItIs) {
  // UTF-8 text without ASCII, cut inside a character by the 20000-byte limit.
  const std::string kanji = "\xe6\x97\xa5";
  EXPECT_TRUE(Detect("a" + Repeat(kanji, 6667)).empty());
  // EUC-JP text cut inside a pair: still EUC-JP, found where it begins.
  auto found = Detect("a" + Repeat(kEucNichi, 10000));
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0], (Finding{30, 1, "E:1:" + Repeat(kNichi, 50)}));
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

// A program's symbol names read as UTF-16LE ideographs ("function" is four
// with code page 932 forms), and compressed data as Shift_JIS: by default such
// files are left out; with the switch off they are read as before. Text is
// never taken for binary, UTF-16LE without a byte-order mark included.
TEST(DetectCodesTest, BinaryFormatsAreLeftOutUnlessTheSwitchIsOff) {
  TempTree tree;
  struct FileCase {
    const char* name;
    std::string bytes;
    int kindRead;     // the finding when binary formats are read
    bool binary;      // left out by default
  };
  const std::string elf = "\x7F" "ELF\x02\x01\x01\0"s + std::string(8, '\0') + "\x03\0\x3E\0\x01\0\0\0"s;
  const FileCase files[] = {
      {"program", elf + std::string(40, '\0') + kWide4 + kWideLf, 10, true},
      {"notes.gz", "\x1F\x8B\x08\x08\x6B\x2E\x55\x64\0\x03" "a\0"s + kWide4 + kWideLf, 10, true},
      {"packed", "BZh91AY&SY\x5E\x7C\x1D\x2A\x01\x23"s + kSjis4, 0, true},
      {"wide.txt", kWide4 + kWideLf, 10, false},
      {"MZ.txt", "MZ" + kSjis4, 0, false},
      {"euc.txt", kEuc4, 30, false},
  };
  for (bool skip : {true, false}) {
    CScanEngine engine;
    engine.m_bSkipBinary = skip;
    for (const auto& f : files) {
      CResultList results;
      engine.DetectCodes(tree.WriteFile(f.name, f.bytes), &results);
      if (skip && f.binary) {
        EXPECT_TRUE(results.empty()) << f.name;
      } else {
        ASSERT_EQ(results.size(), 1u) << f.name << (skip ? "" : " read as binary");
        EXPECT_EQ(results.front().m_nKind, f.kindRead) << f.name;
      }
    }
  }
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
