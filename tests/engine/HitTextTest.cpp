#include "engine/HitText.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "engine/ScanEngine.h"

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

struct DecodeCase {
  const char* name;
  std::string bytes;
  int kind;
  std::string expected;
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
    // EUC-JP: carriage returns stay as they are, as in Shift_JIS text.
    {"eucJpAtCharacter", "\xC6\xFC\xCB\xDC\r\nx", 30, "\x93\xFA\x96\x7B\r\nx"},
    // An odd run of pair bytes before ASCII or a single shift: the first byte
    // is a trail byte, of a kanji or of a half-width katakana.
    {"eucJpInsidePairBeforeAscii", "\xFC\xCB\xDCx", 30, "\x96\x7Bx"},
    {"eucJpInsidePairBeforeSingleShift", "\xFC\xCB\xDC\x8E\xB1", 30, "\x96\x7B\xB1"},
    {"eucJpInsideKatakana", "\xB1\xA4\xA2\x8E\xB1", 30, "\x82\xA0\xB1"},
    {"eucJpEvenRunBeforeSingleShift", "\xC6\xFC\x8E\xB1", 30, "\x93\xFA\xB1"},
    {"eucJpTrailByteBeforeZero", "\xFC\0\xA4\xA2"s, 30, ""},
    // A run up to the end of the window tells nothing: it starts at byte 0,
    // and a character cut off at the end is left out.
    {"eucJpRunToTheEndStartsAtZero", "\xA4\xA2\xA4", 30, "\x82\xA0"},
    {"eucJpJisX0212IsQuestionMark", "x\x8F\xB0\xA1y", 30, "x?y"},
    {"eucJpStopsAtZero", "\xA4\xA2\0\xA4\xA2"s, 30, "\x82\xA0"},
    {"eucJpEmpty", "", 30, ""},
};

class DecodeHitWindowTest : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(DecodeHitWindowTest, DecodesByKind) {
  const DecodeCase& c = GetParam();
  CScanEngine engine;
  EXPECT_EQ(hittext::DecodeHitWindow(c.bytes, c.kind, engine), c.expected);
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
  EXPECT_EQ(hittext::DecodeHitWindow("|K\\\x1b(Bz", 20, engine), "R");
  EXPECT_EQ(engine.source, "K\\\x1b(Bz");
  EXPECT_EQ(engine.twoByte, 1);

  EXPECT_EQ(hittext::DecodeHitWindow("a\x1b$BF|", 20, engine), "R");
  EXPECT_EQ(engine.source, "a\x1b$BF|");
  EXPECT_EQ(engine.twoByte, 0);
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
