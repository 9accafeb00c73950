/*
 * Runs tables of byte strings through utf8::IsValid, utf8::Sanitize and utf8::Visible, then
 * Sanitize over the two-byte strings. Each row of the first table serves two tests, and the
 * repaired text goes back through IsValid. Visible has its own table, because it also rewrites
 * valid characters that would not show on one line.
 */
#include "platform/Utf8.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace {

using namespace std::string_view_literals;

// One mark stands for each rejected byte. It is a std::string so that rows can join it to literals
// with +.
const std::string kBad = "\uFFFD";

struct Case {
  const char* name;
  // The sv literals keep their length, so a NUL inside counts: "a\0b"sv is three bytes.
  std::string_view in;
  bool valid;
  std::string sanitized;
};

class Utf8Test : public testing::TestWithParam<Case> {};

TEST_P(Utf8Test, IsValid) { EXPECT_EQ(utf8::IsValid(GetParam().in), GetParam().valid); }

TEST_P(Utf8Test, Sanitize) {
  const std::string out = utf8::Sanitize(GetParam().in);
  EXPECT_EQ(out, GetParam().sanitized);
  EXPECT_TRUE(utf8::IsValid(out));
}

// A broken sequence gives one mark for each of its bytes, not one for the whole: E0 80 AF becomes
// three. Good text survives beside it: E3 41 82 keeps the A between two marks. Some literals are
// split because a hex escape would take a following A or b as another digit.
INSTANTIATE_TEST_SUITE_P(
    Cases, Utf8Test,
    testing::Values(
        Case{"Empty", ""sv, true, ""},
        Case{"AsciiWithNul", "a\0b"sv, true, std::string("a\0b", 3)},
        Case{"TwoByte", "\xC3\xA9"sv, true, "é"},
        Case{"ThreeByte", "あ"sv, true, "あ"},
        Case{"FourByte", "\xF0\x9F\x98\x80"sv, true, "\U0001F600"},
        Case{"LastBeforeSurrogates", "\xED\x9F\xBF"sv, true, "\uD7FF"},
        Case{"FirstAfterSurrogates", "\xEE\x80\x80"sv, true, "\uE000"},
        Case{"HighestCodePoint", "\xF4\x8F\xBF\xBF"sv, true, "\U0010FFFF"},
        Case{"OverlongSlash", "a\xC0\xAF" "b"sv, false, "a" + kBad + kBad + "b"},
        Case{"OverlongC1", "\xC1\xBF"sv, false, kBad + kBad},
        Case{"OverlongThreeByte", "\xE0\x80\xAF"sv, false, kBad + kBad + kBad},
        Case{"OverlongFourByte", "\xF0\x8F\xBF\xBF"sv, false, kBad + kBad + kBad + kBad},
        Case{"Surrogate", "\xED\xA0\x80"sv, false, kBad + kBad + kBad},
        Case{"AboveMax", "\xF4\x90\x80\x80"sv, false, kBad + kBad + kBad + kBad},
        Case{"F5Lead", "\xF5\x80\x80\x80"sv, false, kBad + kBad + kBad + kBad},
        Case{"TruncatedAtEnd", "x\xE3\x81"sv, false, "x" + kBad + kBad},
        Case{"TruncatedThenValid", "\xE3\x81あ"sv, false, kBad + kBad + "あ"},
        Case{"BadContinuation", "\xE3" "A\x82"sv, false, kBad + "A" + kBad},
        Case{"LoneContinuation", "\x80"sv, false, kBad},
        Case{"ByteFF", "ok\xFF"sv, false, "ok" + kBad}),
    [](const testing::TestParamInfo<Case>& info) { return info.param.name; });

// Every 1- and 2-byte string: valid input is left alone, and the result is
// always valid.
TEST(Utf8, SanitizeKeepsValidAndAlwaysGivesValid) {
  for (unsigned a = 0; a <= 0xFF; ++a) {
    for (unsigned b = 0; b <= 0xFF; ++b) {
      // Braces take the two values as characters; parentheses would read them as a count and a
      // fill character.
      const std::string in{static_cast<char>(a), static_cast<char>(b)};
      const std::string out = utf8::Sanitize(in);
      ASSERT_TRUE(utf8::IsValid(out)) << std::hex << a << ' ' << b;
      if (utf8::IsValid(in)) {
        ASSERT_EQ(out, in) << std::hex << a << ' ' << b;
      }
    }
  }
}

struct VisibleCase {
  const char* name;
  std::string_view in;
  std::string expected;
};

class VisibleTest : public testing::TestWithParam<VisibleCase> {};

TEST_P(VisibleTest, ShowsOnOneLine) {
  EXPECT_EQ(utf8::Visible(GetParam().in), GetParam().expected);
}

// A control byte shows as ^ and the byte with bit 0x40 flipped: 0x0A gives J (0x4A), 0x7F gives ?
// (0x3F). C1 controls are valid two-byte characters, so C2 80 gives one mark, not two.
INSTANTIATE_TEST_SUITE_P(
    Cases, VisibleTest,
    testing::Values(
        VisibleCase{"PlainText", "a b~あ\U0001F600"sv, "a b~あ\U0001F600"},
        VisibleCase{"Newline", "a\nb"sv, "a^Jb"},
        VisibleCase{"Tab", "\t"sv, "^I"},
        VisibleCase{"Escape", "\x1B[0m"sv, "^[[0m"},
        VisibleCase{"Nul", "\0"sv, "^@"},
        VisibleCase{"UnitSeparator", "\x1F"sv, "^_"},
        VisibleCase{"Delete", "\x7F"sv, "^?"},
        VisibleCase{"C1Controls", "\xC2\x80\xC2\x85\xC2\x9F"sv, kBad + kBad + kBad},
        VisibleCase{"NoBreakSpaceKept", "\xC2\xA0"sv, "\u00A0"},
        VisibleCase{"LineAndParagraphSeparators", "a\u2028b\u2029"sv, "a" + kBad + "b" + kBad},
        VisibleCase{"NeighboursOfSeparatorsKept", "\u2027\u202A"sv, "\u2027\u202A"},
        VisibleCase{"InvalidBytes", "\xFF\r"sv, kBad + "^M"}),
    [](const testing::TestParamInfo<VisibleCase>& info) { return info.param.name; });

}  // namespace
