#include "engine/HitText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "engine/ResultRecord.h"
#include "engine/ScanEngine.h"
#include "platform/Cp932.h"
#include "tests/support/Python.h"

namespace {

using namespace std::string_literals;
using namespace std::string_view_literals;

// Shift-JIS: 日 93FA, 本 967B, あ 82A0, ソ 835C (trail byte '\'), 　 8140.
// JIS X 0208: 日 467C "F|", 本 4B5C "K\", あ 2422 "$"".
// EUC-JP: 日 C6FC, 本 CBDC, あ A4A2, ｱ 8EB1, 丂 8FB0A1 (JIS X 0212).
// Hex escapes are split from following letters that are hex digits.

std::string Name(std::string_view name) { return std::string(name); }

// Cases print as their names, so that test listings stay readable.
template <typename Case>
  requires requires(const Case& c) { c.name; }
void PrintTo(const Case& c, std::ostream* os) {
  *os << c.name;
}

struct EscapeCase {
  const char* name;
  std::string_view bytes;
  int limit;
  int expected;
};

const EscapeCase kEscapeCases[] = {
    {"empty", ""sv, 3520, 0},
    {"twoByteEscapeAtStart", "\x1b$Babc"sv, 3520, hittext::kJisEscapeMarker},
    {"returnEscapeAtOddIndex", "F|K\x1b(Bz"sv, 3520, 3},
    {"returnEscapeBeforeTwoByteEscape", "ab\x1b(B\x1b$B"sv, 3520, 2},
    {"twoByteEscapeBeforeReturnEscape", "a\x1b$BF|\x1b(B"sv, 3520, hittext::kJisEscapeMarker},
    {"noEscapeGivesLength", "abcde"sv, 3520, 5},
    {"otherEscapesPassedOver", "\x1b(J\x1b$@x"sv, 3520, 7},
    {"escapeCutAtEnd", "ab\x1b$"sv, 3520, 4},
    {"stopsAtZeroByte", "ab\0\x1b$B"sv, 3520, 2},
    {"stopsAtLimit", "abcdef"sv, 4, 4},
    {"escapeAtLimitNotSeen", "abcd\x1b$B"sv, 4, 4},
    {"escapeJustBeforeLimitSeen", "abc\x1b$B"sv, 4, hittext::kJisEscapeMarker},
};

class FindJisEscapeTest : public ::testing::TestWithParam<EscapeCase> {};

TEST_P(FindJisEscapeTest, ReturnsIndexOrMarker) {
  const EscapeCase& c = GetParam();
  // The data and one zero byte, all that the function may read.
  std::vector<unsigned char> bytes(c.bytes.begin(), c.bytes.end());
  bytes.push_back(0);
  EXPECT_EQ(hittext::FindJisEscape(bytes.data(), c.limit), c.expected);
}

INSTANTIATE_TEST_SUITE_P(HitText, FindJisEscapeTest, ::testing::ValuesIn(kEscapeCases),
                         [](const auto& info) { return Name(info.param.name); });

struct ExpandCase {
  const char* name;
  std::string_view source;
  std::string_view expected;
};

const ExpandCase kExpandCases[] = {
    {"crAfterPair", "\x82\xA0\r"sv, "\x82\xA0\r\n"sv},
    {"crAsTrailByteIsKept", "\x93\rx\r"sv, "\x93\rx\r\n"sv},
    {"trailByteInLeadRange", "\x93\x81\r"sv, "\x93\x81\r\n"sv},
    {"crAtEnd", "ab\r"sv, "ab\r\n"sv},
    {"crlfGetsSecondLf", "a\r\nb"sv, "a\r\n\nb"sv},
    {"stopsAtZero", "a\r\0b\r"sv, "a\r\n"sv},
    {"leadBeforeZeroIsNoPair", "\x93\0\r"sv, "\x93"sv},
    {"leadAtEnd", "x\r\x93"sv, "x\r\n\x93"sv},
};

class CopyExpandCRTest : public ::testing::TestWithParam<ExpandCase> {};

TEST_P(CopyExpandCRTest, AddsLineFeedAfterCarriageReturn) {
  const ExpandCase& c = GetParam();
  EXPECT_EQ(hittext::CopyExpandCR(c.source), c.expected);
}

INSTANTIATE_TEST_SUITE_P(HitText, CopyExpandCRTest, ::testing::ValuesIn(kExpandCases),
                         [](const auto& info) { return Name(info.param.name); });

struct FindCase {
  const char* name;
  std::string_view text;
  std::string_view word;
  int from;
  int expected;  // the return value; on a match also the last byte
};

const FindCase kFindCases[] = {
    {"emptyWord", "abc"sv, ""sv, 0, -2},
    {"oneByteWordAtFirstByte", "abc"sv, "a"sv, 0, 0},
    {"oneByteWordAfterFrom", "abc"sv, "a"sv, 1, -1},
    {"negativeFromCountsAsZero", "abc"sv, "a"sv, -5, 0},
    {"fromAtLastByte", "abc"sv, "c"sv, 2, 2},
    {"fromAtEnd", "abc"sv, "c"sv, 3, -1},
    {"fromBeyondEnd", "abc"sv, "c"sv, 10, -1},
    {"wordLongerThanText", "ab"sv, "abc"sv, 0, -1},
    {"fromInsideFirstMatch", "\x93\xFA\x96\x7B\x93\xFA\x96\x7B"sv, "\x96\x7B"sv, 3, 7},
    {"noMatchOnATrailByte", "\x83\\abc"sv, "\\a"sv, 0, -1},
    {"backslashAfterSo", "\x83\\\\"sv, "\\"sv, 0, 2},
    {"atSignOnlyAfterIdeographicSpace", "\x81\x40x@"sv, "@"sv, 0, 3},
    {"fromInsideACharacter", "\x93\xFA" "a"sv, "a"sv, 1, 2},
};

class FindTextTest : public ::testing::TestWithParam<FindCase> {};

TEST_P(FindTextTest, FindsFirstMatchFromPosition) {
  const FindCase& c = GetParam();
  int start = -100, end = -100;
  ASSERT_EQ(hittext::FindText(c.text, c.word, c.from, start, end), c.expected);
  if (c.expected >= 0) {
    EXPECT_EQ(end, c.expected);
    EXPECT_EQ(start, c.expected - static_cast<int>(c.word.size()) + 1);
  } else {
    EXPECT_EQ(start, -100);
    EXPECT_EQ(end, -100);
  }
}

INSTANTIATE_TEST_SUITE_P(HitText, FindTextTest, ::testing::ValuesIn(kFindCases),
                         [](const auto& info) { return Name(info.param.name); });

using Place = hittext::WindowPlace;

struct DecodeCase {
  const char* name;
  std::string bytes;
  int kind;
  std::string expected;
  // Where the bytes lie. By default they are the window alone, in the middle
  // of a file: nothing before it was read, and the finding lies far after it
  // (at an even distance), so that the window's bytes alone tell where its
  // characters start.
  hittext::WindowPlace place = {100, 100, 5000};
};

std::string Repeat(std::string_view piece, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += piece;
  return out;
}

const DecodeCase kDecodeCases[] = {
    {"shiftJisUpToZero", std::string("abc\x82\xA0\0xyz"sv), 0, "abc\x82\xA0"},
    {"unknownKindAsShiftJis", std::string("a\r\0b"sv), 5, "a\r"},
    // UTF-16LE: あ U+3042, U+3000 (low byte zero) 8140, U+AC00 without a form.
    {"utf16CarriageReturnGetsLineFeed", std::string("\x42\x30\r\0b\0"sv), 10, "\x82\xA0\r\nb"},
    {"utf16OddLastByteLeftOut", std::string("a\0b\0c"sv), 10, "ab"},
    {"utf16ZeroLowByteIsNoEnd", std::string("\0\x30" "a\0"sv), 10, "\x81\x40" "a"},
    {"utf16StopsAtZeroUnit", std::string("a\0\0\0b\0"sv), 10, "a"},
    {"utf16WithoutFormIsQuestionMark", std::string("\0\xAC" "a\0"sv), 10, "?a"},
    {"jisWindowAtTwoByteEscape", "\x1b$BF|K\\\x1b(Bz", 20, "\x93\xFA\x96\x7Bz"},
    // The window starts on the second byte of 日: ESC ( B at 5 skips byte 0.
    {"jisInsidePairReturnAtOddIndex", "|K\\$\"\x1b(Bz", 20, "\x96\x7B\x82\xA0z"},
    {"jisAtPairReturnAtEvenIndex", "K\\$\"\x1b(Bz", 20, "\x96\x7B\x82\xA0z"},
    {"jisNoEscapeOddLength", "xF|K\\", 20, "\x93\xFA\x96\x7B"},
    {"jisReturnEscapeAtStart", "\x1b(Babc", 20, "abc"},
    {"jisPairOutsideRangeEndsText", "ab\x1b$B\n!$\"", 20, "ab"},
    {"jisEmpty", "", 20, ""},
    // The escape search looks at indexes below 3520 only.
    {"jisEscapeBeforeSearchLimit", std::string(3519, 'x') + "\x1b$B", 20, std::string(3519, 'x')},
    // Then all 3520 bytes are taken as pairs: JIS 7878 is Shift-JIS ECF6.
    {"jisEscapeAtSearchLimit", std::string(3520, 'x') + "\x1b$B", 20, Repeat("\xEC\xF6", 1760)},
    // The bytes before the window are read for EUC-JP only; no kind shows them.
    {"shiftJisLeadInIsNotShown", "ab\x82\xA0", 0, "\x82\xA0", Place{100, 102, 102}},
    {"jisLeadInIsNotShown", "\x1b$BF|K\\", 20, "\x96\x7B", Place{100, 105, 100}},
    // EUC-JP: carriage returns stay as they are, as in Shift_JIS text.
    {"eucJpAtCharacter", "\xC6\xFC\xCB\xDC\r\nx", 30, "\x93\xFA\x96\x7B\r\nx"},
    // The window alone, an odd run of pair bytes before ASCII or a single
    // shift: its first byte is a trail byte, of a kanji or of a half-width
    // katakana.
    {"eucJpInsidePairBeforeAscii", "\xFC\xCB\xDCx", 30, "\x96\x7Bx"},
    {"eucJpInsidePairBeforeSingleShift", "\xFC\xCB\xDC\x8E\xB1", 30, "\x96\x7B\xB1"},
    {"eucJpInsideKatakana", "\xB1\xA4\xA2\x8E\xB1", 30, "\x82\xA0\xB1"},
    {"eucJpEvenRunBeforeSingleShift", "\xC6\xFC\x8E\xB1", 30, "\x93\xFA\xB1"},
    {"eucJpTrailByteBeforeZero", "\xFC\0\xA4\xA2"s, 30, ""},
    // A run up to the end of the window tells nothing: it starts at byte 0,
    // and a character cut off at the end is left out.
    {"eucJpRunToTheEndStartsAtZero", "\xA4\xA2\xA4", 30, "\x82\xA0"},
    // Read with the bytes before it: a window starting on the trail byte of
    // 日 is shown from 本 on, which the window alone could not tell.
    {"eucJpInsidePairAfterLeadIn", "x\xC6\xFC\xCB\xDC", 30, "\x96\x7B", Place{100, 102, 101}},
    {"eucJpInsideKatakanaAfterLeadIn", "\x8E\xB1\xA4\xA2\x8E\xB1", 30, "\x82\xA0\xB1",
     Place{100, 101, 100}},
    {"eucJpTrailByteBeforeZeroAfterLeadIn", "\xC6\xFC\0\xA4\xA2"s, 30, "", Place{0, 1, 0}},
    {"eucJpJisX0212IsQuestionMark", "x\x8F\xB0\xA1y", 30, "x?y"},
    {"eucJpStopsAtZero", "\xA4\xA2\0\xA4\xA2"s, 30, "\x82\xA0"},
    {"eucJpEmpty", "", 30, ""},
};

class DecodeHitWindowTest : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(DecodeHitWindowTest, DecodesByKind) {
  const DecodeCase& c = GetParam();
  CScanEngine engine;
  EXPECT_EQ(hittext::DecodeHitWindow(c.bytes, c.kind, engine, c.place), c.expected);
}

INSTANTIATE_TEST_SUITE_P(HitText, DecodeHitWindowTest, ::testing::ValuesIn(kDecodeCases),
                         [](const auto& info) { return Name(info.param.name); });

// The desktop program's engine may replace the conversion: the window goes
// through the engine it is given, with the start byte and mode chosen above.
class RecordingEngine : public CScanEngine {
 public:
  std::int32_t JisToSjis(unsigned char* dest, const unsigned char* src,
                         std::int32_t startTwoByte) override {
    source = reinterpret_cast<const char*>(src);
    twoByte = startTwoByte;
    dest[0] = 'R';
    dest[1] = 0;
    return 1;
  }
  std::string source;
  int twoByte = -1;
};

TEST(HitTextEngineTest, JisConvertsThroughTheGivenEngine) {
  RecordingEngine engine;
  EXPECT_EQ(hittext::DecodeHitWindow("|K\\\x1b(Bz", 20, engine, {0, 0, 0}), "R");
  EXPECT_EQ(engine.source, "K\\\x1b(Bz");
  EXPECT_EQ(engine.twoByte, 1);

  EXPECT_EQ(hittext::DecodeHitWindow("a\x1b$BF|", 20, engine, {0, 0, 0}), "R");
  EXPECT_EQ(engine.source, "a\x1b$BF|");
  EXPECT_EQ(engine.twoByte, 0);
}

struct TextStartCase {
  const char* name;
  std::string_view bytes;
  hittext::WindowPlace place;
  std::int64_t expected;  // the file offset the text is shown from
};

// Offsets 100 on unless the case reads from the file's start. A finding at
// 5000 or 5001 lies far beyond the bytes and tells only its parity.
const TextStartCase kTextStartCases[] = {
    {"atTheFinding", "\xC6\xFC\xCB\xDC"sv, {100, 100, 100}, 100},
    {"asciiBeforeTrailByte", "x\xC6\xFC\xCB\xDC"sv, {100, 102, 5000}, 103},
    {"asciiBeforeLeadByte", "x\xC6\xFC\xCB\xDC"sv, {100, 103, 5000}, 103},
    {"katakanaIsTwoBytes", "\x8E\xB1\xA4\xA2"sv, {100, 101, 5000}, 102},
    {"jisX0212IsThreeBytesFromItsFirst", "\x8F\xB0\xA1\xA4\xA2"sv, {100, 101, 5000}, 103},
    {"jisX0212IsThreeBytesFromItsSecond", "\x8F\xB0\xA1\xA4\xA2"sv, {100, 102, 5000}, 103},
    {"lastNonPairByteCounts", "x\xA4\xA2\x8E\xB1\xA4\xA2"sv, {100, 104, 5000}, 105},
    {"byteOfNoEucJpBeginsACharacter", "\x80\xA4\xA2\xA4\xA2"sv, {100, 102, 5000}, 103},
    // Without such a byte before the window: the file's start, or the finding
    // in the bytes before the window; either outweighs what follows the
    // start (here an odd run of pair bytes before "x").
    {"fileStart", "\xA4\xA2\xA4x"sv, {0, 1, 5000}, 2},
    {"findingBeforeTheWindow", "\xA2\xA4\xA2\xA4\xA2\xA4x"sv, {100, 102, 101}, 103},
    // Inside a run of pairs longer than the bytes before the window: the
    // first byte after the start that is not 0xA1-0xFE, or the finding if it
    // comes first, or else the finding wherever it is.
    {"pairsBeforeAscii", "\xA2\xA4\xA2\xA4\xA2x"sv, {100, 102, 5000}, 103},
    {"pairsBeforeSingleShift", "\xA2\xA4\xA2\xA4\x8E\xB1"sv, {100, 101, 5001}, 102},
    {"findingInTheWindow", "\xA2\xA4\xA2\xA4\xA2\xA4"sv, {100, 102, 103}, 103},
    {"findingFarAfterOdd", "\xA2\xA4\xA2\xA4\xA2\xA4"sv, {100, 102, 5001}, 103},
    {"findingFarAfterEven", "\xA2\xA4\xA2\xA4\xA2\xA4"sv, {100, 102, 5000}, 102},
    {"findingFarBefore", "\xA2\xA4\xA2\xA4\xA2\xA4"sv, {100, 102, 7}, 103},
    // Never past the bytes, also when a character is cut off by their end.
    {"characterCutOffAtTheEnd", "x\x8F\xB0"sv, {0, 2, 0}, 3},
    {"windowBeyondTheBytes", "ab"sv, {0, 10, 0}, 2},
};

class EucJpTextStartTest : public ::testing::TestWithParam<TextStartCase> {};

TEST_P(EucJpTextStartTest, FindsTheFirstCharacterBoundaryOfTheWindow) {
  const TextStartCase& c = GetParam();
  EXPECT_EQ(hittext::EucJpTextStart(c.bytes, c.place), c.expected);
}

INSTANTIATE_TEST_SUITE_P(HitText, EucJpTextStartTest, ::testing::ValuesIn(kTextStartCases),
                         [](const auto& info) { return Name(info.param.name); });

TEST(HitTextReadFromTest, OnlyEucJpReadsBeforeTheWindow) {
  EXPECT_EQ(hittext::ReadFrom(CResultRecord::kKindEucJp, 100000), 100000 - hittext::kEucJpLeadIn);
  EXPECT_EQ(hittext::ReadFrom(CResultRecord::kKindEucJp, 100), 0);
  for (int kind :
       {CResultRecord::kKindShiftJis, CResultRecord::kKindUtf16Le, CResultRecord::kKindJis})
    EXPECT_EQ(hittext::ReadFrom(kind, 100000), 100000) << kind;
}

// Encodes argv[1] in EUC-JP and, for each window start in argv[3:], decodes
// the window of argv[2] bytes from the first character at or after its start,
// the character boundaries taken from the text itself. JIS X 0212 丂 becomes
// "?", as in code page 932 text. Writes the encoded text and each window's
// UTF-8 text, each followed by a zero byte.
constexpr const char* kEucJpWindows = R"(
import sys
text, size = sys.argv[1], int(sys.argv[2])
data = text.encode("euc_jp")
bounds, p = [], 0
for ch in text:
    bounds.append(p)
    p += len(ch.encode("euc_jp"))
bounds.append(p)
out = [data]
for start in map(int, sys.argv[3:]):
    first = next(b for b in bounds if b >= start)
    out.append(data[first:start + size].decode("euc_jp", "ignore").replace("丂", "?").encode())
sys.stdout.buffer.write(b"".join(piece + b"\0" for piece in out))
)";

struct MoveCase {
  const char* name;
  std::vector<int> steps;      // the viewer's moves from the finding, in bytes
  std::optional<int> leadIn;   // bytes read before the window; none: as the viewer reads
};

// A window moved from a finding through a long run of kanji and kana
// without a byte of ASCII lands inside a character after an odd step; the
// text is shown from the next character on, as Python decodes it. The file
// starts with a JIS X 0212 character (three bytes), so its characters start
// at odd offsets. Read as the viewer reads, the bytes before the window hold
// that first character; with less read, the boundary comes from the finding.
TEST(HitTextEucJpMoveTest, AMovedWindowShowsWholeCharactersAsPythonDecodesThem) {
  const std::string sentence =
      "吾輩は猫である。名前はまだ無い。どこで生れたかとんと見当がつかぬ。"
      "何でも薄暗いじめじめした所でニャーニャー泣いていた事だけは記憶している。";
  std::string text = "丂";
  for (int i = 0; i < 90; ++i) text += sentence;
  constexpr std::int64_t kHit = 7003;  // 丂 and 3500 characters of two bytes
  const MoveCase cases[] = {
      {"forward301", {301}, std::nullopt},
      {"forward7", {7}, std::nullopt},
      {"forward999", {999}, std::nullopt},
      {"forwardEven", {300}, std::nullopt},
      {"backward301", {-301}, std::nullopt},
      {"backward7", {-7}, std::nullopt},
      {"backward999", {-999}, std::nullopt},
      {"forwardTwiceThenBack", {301, 301, -7}, std::nullopt},
      {"findingReadBeforeTheWindow", {999}, 1000},
      {"findingBeforeUnread", {301}, 0},
      {"findingInTheWindow", {-301}, 0},
      {"findingBeyondTheWindow", {-999, -999, -999, -999}, 100},
  };
  std::vector<std::string> args = {text, std::to_string(hittext::kWindowBytes)};
  for (const MoveCase& c : cases) {
    std::int64_t start = kHit;
    for (int step : c.steps) start += step;
    args.push_back(std::to_string(start));
  }
  const std::optional<std::string> out = RunPython(kEucJpWindows, args);
  if (!out) GTEST_SKIP() << "python3 with its euc_jp codec is needed";
  std::vector<std::string> pieces;
  for (std::size_t at = 0, zero; (zero = out->find('\0', at)) != std::string::npos; at = zero + 1)
    pieces.push_back(out->substr(at, zero - at));
  ASSERT_EQ(pieces.size(), std::size(cases) + 1);
  const std::string& file = pieces[0];
  ASSERT_TRUE(std::none_of(file.begin(), file.end(),
                          [](char b) { return static_cast<unsigned char>(b) < 0x80; }));
  CScanEngine engine;
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const MoveCase& c = cases[i];
    const std::int64_t start = std::stoll(args[i + 2]);
    const std::int64_t from = c.leadIn ? std::max<std::int64_t>(0, start - *c.leadIn)
                                       : hittext::ReadFrom(CResultRecord::kKindEucJp, start);
    const std::string bytes =
        file.substr(static_cast<std::size_t>(from),
                    static_cast<std::size_t>(start - from + hittext::kWindowBytes));
    const std::string shown =
        hittext::DecodeHitWindow(bytes, CResultRecord::kKindEucJp, engine, {from, start, kHit});
    EXPECT_EQ(cp932::ToUtf8(shown), pieces[i + 1]) << c.name << " at " << start;
  }
}

struct DisplayCase {
  const char* name;
  std::string_view cp932;
  std::u16string text;
  std::vector<int> unitAt;
  bool crExpanded = false;  // the text of a UTF-16 finding, through CopyExpandCR
};

const DisplayCase kDisplayCases[] = {
    {"empty", ""sv, u"", {0}},
    {"japaneseThenAscii", "\x93\xFA\x96\x7B" "abc"sv, u"日本abc", {0, 0, 1, 1, 2, 3, 4, 5}},
    {"leadByteCutAtEnd", "a\x82"sv, u"a\uFFFD", {0, 1, 2}},
    // A lead byte before a byte that is no trail byte: the byte stands alone.
    {"leadBeforeSpace", "\x81 b"sv, u"\uFFFD b", {0, 1, 2, 3}},
    {"undefinedSingleByte", "a\xFD" "b"sv, u"a\uFFFDb", {0, 1, 2, 3}},
    {"crlfIsOneLineEnd", "a\r\nb"sv, u"a\nb", {0, 1, 1, 2, 3}},
    {"loneCrIsLineEnd", "a\rb"sv, u"a\nb", {0, 1, 2, 3}},
    {"crThenCrlf", "\r\r\n"sv, u"\n\n", {0, 1, 1, 2}},
    {"lfStays", "\n\x82\xA0"sv, u"\nあ", {0, 1, 1, 2}},
    // The line feed added after a UTF-16 text's CR LF makes no blank line...
    {"expandedCrlfIsOneLineEnd", "a\r\n\nb"sv, u"a\nb", {0, 1, 1, 1, 2, 3}, true},
    {"expandedLoneCr", "a\r\nb"sv, u"a\nb", {0, 1, 1, 2, 3}, true},
    {"expandedCrlfThenLf", "a\r\n\n\nb"sv, u"a\n\nb", {0, 1, 1, 1, 2, 3, 4}, true},
    // ...but in Shift_JIS and JIS text a lone LF after a CR LF is a blank line.
    {"crlfThenLoneLfKeepsTheBlankLine", "a\r\n\nb"sv, u"a\n\nb", {0, 1, 1, 2, 3, 4}},
    {"lfAfterLfStays", "a\n\nb"sv, u"a\n\nb", {0, 1, 2, 3, 4}},
    {"lfThenCr", "a\n\rb"sv, u"a\n\nb", {0, 1, 2, 3, 4}},
};

class ToDisplayTextTest : public ::testing::TestWithParam<DisplayCase> {};

TEST_P(ToDisplayTextTest, DecodesAndMapsEveryByte) {
  const DisplayCase& c = GetParam();
  const hittext::DisplayText display = hittext::ToDisplayText(c.cp932, c.crExpanded);
  EXPECT_EQ(display.text, c.text);
  EXPECT_EQ(display.unitAt, c.unitAt);
}

INSTANTIATE_TEST_SUITE_P(HitText, ToDisplayTextTest, ::testing::ValuesIn(kDisplayCases),
                         [](const auto& info) { return Name(info.param.name); });

struct SelectCase {
  const char* name;
  std::string_view cp932;
  std::string_view word;
  std::u16string selected;  // the units the match covers on screen
  int resumeByte;           // where the next search starts from that selection
};

const SelectCase kSelectCases[] = {
    {"asciiAfterDoubleByte", "\x93\xFA\x96\x7B" "abc"sv, "abc"sv, u"abc", 7},
    {"doubleByteWord", "a\x93\xFA\x96\x7B" "b"sv, "\x96\x7B"sv, u"本", 5},
    {"endOnLeadByteTakesWholeCharacter", "a\x93\xFA"sv, "a\x93"sv, u"a日", 3},
    {"carriageReturnOfCrlf", "x\r\ny"sv, "\r"sv, u"\n", 3},
    {"lineFeedOfCrlf", "x\r\ny"sv, "\n"sv, u"\n", 3},
    {"wordAfterCrlf", "x\r\nyz"sv, "yz"sv, u"yz", 5},
};

class SelectionTest : public ::testing::TestWithParam<SelectCase> {};

TEST_P(SelectionTest, MatchCoversExactlyItsCharacters) {
  const SelectCase& c = GetParam();
  int start = 0, end = 0;
  ASSERT_GE(hittext::FindText(c.cp932, c.word, 0, start, end), 0);
  const hittext::DisplayText display = hittext::ToDisplayText(c.cp932, false);
  const int first = display.unitAt[start];
  const int last = hittext::UnitRangeEnd(display, end);
  ASSERT_LE(first, last);
  EXPECT_EQ(display.text.substr(first, last - first), c.selected);
  EXPECT_EQ(hittext::ByteAtUnit(display, last), c.resumeByte);
}

INSTANTIATE_TEST_SUITE_P(HitText, SelectionTest, ::testing::ValuesIn(kSelectCases),
                         [](const auto& info) { return Name(info.param.name); });

}  // namespace
