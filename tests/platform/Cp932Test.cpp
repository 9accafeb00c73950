#include "platform/Cp932.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Utf8.h"

namespace {

using namespace std::string_view_literals;

const std::string kBad = "\uFFFD";

// A glibc iconv converter, used as the reference the tables must agree with.
class Iconv {
 public:
  Iconv(const char* to, const char* from) : m_cd(iconv_open(to, from)) {}
  ~Iconv() {
    if (Ok()) iconv_close(m_cd);
  }
  Iconv(const Iconv&) = delete;
  Iconv& operator=(const Iconv&) = delete;
  bool Ok() const { return m_cd != reinterpret_cast<iconv_t>(-1); }

  // The whole of `in` converted, or nothing when the converter rejects any of it.
  std::optional<std::string> operator()(std::string_view in) {
    iconv(m_cd, nullptr, nullptr, nullptr, nullptr);
    char buf[32];
    char* inPtr = const_cast<char*>(in.data());
    std::size_t inLeft = in.size();
    char* outPtr = buf;
    std::size_t outLeft = sizeof buf;
    if (iconv(m_cd, &inPtr, &inLeft, &outPtr, &outLeft) == static_cast<std::size_t>(-1) ||
        inLeft != 0)
      return std::nullopt;
    return std::string(buf, outPtr);
  }

 private:
  iconv_t m_cd;
};

std::string Bytes(std::initializer_list<unsigned> bytes) {
  std::string s;
  for (unsigned b : bytes) s.push_back(static_cast<char>(b));
  return s;
}

std::string Form(std::uint16_t form) {
  return form < 0x100 ? Bytes({form}) : Bytes({unsigned{form} >> 8, form & 0xFFu});
}

// UTF-16LE bytes of `units`, followed by a zero unit.
std::vector<unsigned char> Le(std::u16string_view units) {
  std::vector<unsigned char> out;
  for (char16_t u : units) {
    out.push_back(static_cast<unsigned char>(u & 0xFF));
    out.push_back(static_cast<unsigned char>(u >> 8));
  }
  out.push_back(0);
  out.push_back(0);
  return out;
}

// --- byte classes and JIS arithmetic -----------------------------------------

struct ByteClassCase {
  unsigned byte;
  bool lead;
  bool trail;
};

class ByteClassTest : public testing::TestWithParam<ByteClassCase> {};

TEST_P(ByteClassTest, MatchesRangeBoundaries) {
  const ByteClassCase& c = GetParam();
  const auto b = static_cast<unsigned char>(c.byte);
  EXPECT_EQ(cp932::IsLeadByte(b), c.lead) << std::hex << c.byte;
  EXPECT_EQ(cp932::IsTrailByte(b), c.trail) << std::hex << c.byte;
}

INSTANTIATE_TEST_SUITE_P(Boundaries, ByteClassTest,
                         testing::Values(ByteClassCase{0x00, false, false},
                                         ByteClassCase{0x3F, false, false},
                                         ByteClassCase{0x40, false, true},
                                         ByteClassCase{0x7E, false, true},
                                         ByteClassCase{0x7F, false, false},
                                         ByteClassCase{0x80, false, true},
                                         ByteClassCase{0x81, true, true},
                                         ByteClassCase{0x9F, true, true},
                                         ByteClassCase{0xA0, false, true},
                                         ByteClassCase{0xDF, false, true},
                                         ByteClassCase{0xE0, true, true},
                                         ByteClassCase{0xFC, true, true},
                                         ByteClassCase{0xFD, false, false},
                                         ByteClassCase{0xFF, false, false}));

struct JisCase {
  unsigned j1, j2;
  std::uint16_t sjis;
};

class JisPairTest : public testing::TestWithParam<JisCase> {};

TEST_P(JisPairTest, GivesShiftJisCode) {
  const JisCase& c = GetParam();
  EXPECT_EQ(cp932::JisPairToSjis(static_cast<unsigned char>(c.j1),
                                 static_cast<unsigned char>(c.j2)),
            c.sjis)
      << std::hex << c.j1 << ' ' << c.j2;
}

INSTANTIATE_TEST_SUITE_P(
    KnownPairs, JisPairTest,
    testing::Values(JisCase{0x21, 0x21, 0x8140},   // ideographic space, first code
                    JisCase{0x24, 0x22, 0x82A0},   // あ
                    JisCase{0x30, 0x21, 0x889F},   // 亜
                    JisCase{0x74, 0x26, 0xEAA4},   // 熙, last JIS X 0208 kanji
                    JisCase{0x24, 0x60, 0x82DE},   // む: even row, trail just adds 0x7E
                    JisCase{0x25, 0x5F, 0x837E},   // odd row, last trail before 0x7F
                    JisCase{0x25, 0x60, 0x8380},   // ム: odd row skips trail 0x7F
                    JisCase{0x25, 0x7E, 0x839E},   // odd row, last cell
                    JisCase{0x26, 0x21, 0x839F},   // even row, first cell
                    JisCase{0x5E, 0x7E, 0x9FFC},   // last lead byte before the gap
                    JisCase{0x5F, 0x21, 0xE040},   // first lead byte after the gap
                    JisCase{0x7E, 0x7E, 0xEFFC},   // last pair
                    JisCase{0x20, 0x21, 0}, JisCase{0x7F, 0x21, 0},
                    JisCase{0x21, 0x20, 0}, JisCase{0x21, 0x7F, 0},
                    JisCase{0x00, 0x00, 0}, JisCase{0xA4, 0xA2, 0}));

// Every JIS X 0208 character must come out the same through glibc's EUC-JP
// (JIS bytes + 0x80) and, after the arithmetic, through its Shift_JIS.
TEST(JisPairToSjis, AgreesWithEucJpForEveryCharacter) {
  Iconv euc("UTF-8", "EUC-JP");
  Iconv sjis("UTF-8", "SHIFT_JIS");
  ASSERT_TRUE(euc.Ok() && sjis.Ok());
  int compared = 0;
  for (unsigned j1 = 0x21; j1 <= 0x7E; ++j1) {
    for (unsigned j2 = 0x21; j2 <= 0x7E; ++j2) {
      const auto fromEuc = euc(Bytes({j1 | 0x80, j2 | 0x80}));
      if (!fromEuc) continue;  // unassigned cell
      const std::uint16_t code = cp932::JisPairToSjis(static_cast<unsigned char>(j1),
                                                      static_cast<unsigned char>(j2));
      ASSERT_EQ(sjis(Form(code)), fromEuc) << std::hex << j1 << ' ' << j2;
      ++compared;
    }
  }
  EXPECT_GE(compared, 6879);  // the size of JIS X 0208
}

// --- tables against iconv ----------------------------------------------------

TEST(FromUtf16Unit, KnownUnits) {
  EXPECT_EQ(cp932::FromUtf16Unit(u'A'), 0x41);
  EXPECT_EQ(cp932::FromUtf16Unit(u'あ'), 0x82A0);
  EXPECT_EQ(cp932::FromUtf16Unit(u'亜'), 0x889F);
  EXPECT_EQ(cp932::FromUtf16Unit(u'ｱ'), 0xB1);
  EXPECT_EQ(cp932::FromUtf16Unit(u'\u0E01'), 0);  // Thai
  EXPECT_EQ(cp932::FromUtf16Unit(char16_t{0xD800}), 0);
  EXPECT_EQ(cp932::FromUtf16Unit(char16_t{0xDFFF}), 0);
}

TEST(FromUtf16Unit, AgreesWithIconvForEveryUnit) {
  Iconv enc("CP932", "UTF-16LE");
  ASSERT_TRUE(enc.Ok());
  for (unsigned u = 1; u <= 0xFFFF; ++u) {
    if (u >= 0xD800 && u <= 0xDFFF) continue;
    const auto bytes = enc(Bytes({u & 0xFF, u >> 8}));
    const std::uint16_t form = cp932::FromUtf16Unit(static_cast<char16_t>(u));
    if (!bytes) {
      ASSERT_EQ(form, 0) << std::hex << u;
    } else {
      ASSERT_EQ(Form(form), *bytes) << std::hex << u;
    }
  }
}

TEST(ToUtf8, AgreesWithIconvForEveryByteAndPair) {
  Iconv dec("UTF-8", "CP932");
  ASSERT_TRUE(dec.Ok());
  int pairs = 0;
  for (unsigned b = 0; b <= 0xFF; ++b) {
    const std::string in = Bytes({b});
    if (cp932::IsLeadByte(static_cast<unsigned char>(b))) {
      for (unsigned t = 0; t <= 0xFF; ++t) {
        const std::string pair = Bytes({b, t});
        const auto expected = dec(pair);
        if (expected) {
          ASSERT_EQ(cp932::ToUtf8(pair), *expected) << std::hex << b << ' ' << t;
          ++pairs;
        } else {
          ASSERT_EQ(cp932::ToUtf8(pair).substr(0, kBad.size()), kBad) << std::hex << b << t;
        }
      }
    } else {
      ASSERT_EQ(cp932::ToUtf8(in), dec(in).value_or(kBad)) << std::hex << b;
    }
  }
  EXPECT_GT(pairs, 7000);
}

// Hiragana ぁ..ん sit at consecutive codes from 0x829F.
TEST(Cp932Tables, HiraganaAreConsecutiveAndRoundTrip) {
  for (char16_t u = u'ぁ'; u <= u'ん'; ++u) {
    const std::uint16_t form = cp932::FromUtf16Unit(u);
    ASSERT_EQ(form, 0x829F + (u - u'ぁ')) << std::hex << unsigned{u};
    // U+3041..U+3093 in UTF-8: E3, then the code point's bits 11-6 and 5-0.
    EXPECT_EQ(cp932::ToUtf8(Form(form)), Bytes({0xE3, 0x80 | ((u >> 6) & 0x3Fu),
                                                0x80 | (u & 0x3Fu)}));
  }
}

// --- whole characters ----------------------------------------------------------

TEST(WholeCharactersLength, LeavesOutOnlyALeadByteCutOffAtTheEnd) {
  const struct {
    std::string bytes;
    std::size_t expected;
  } cases[] = {
      {"", 0},
      {"abc", 3},
      {"\x93\xfa", 2},               // 日
      {"\x93", 0},                    // a lead byte alone
      {"a\x93\xfa\x93", 3},           // 日 then a cut-off lead byte
      {"\x81\x81", 2},               // a trail byte that is also a lead byte
      {"\x81\x81\x81", 2},
      {"\xb1\x93", 1},               // half-width kana, then a cut-off lead byte
      {"\x93\x41", 2},               // a lead byte before ASCII is still a pair here
  };
  for (const auto& c : cases)
    EXPECT_EQ(cp932::WholeCharactersLength(c.bytes), c.expected) << testing::PrintToString(c.bytes);
}

// --- the length probe --------------------------------------------------------

struct ProbeCase {
  const char* name;
  std::u16string text;
  int room;
  int expected;
};

class ProbeTest : public testing::TestWithParam<ProbeCase> {};

TEST_P(ProbeTest, CountsBytes) {
  const ProbeCase& c = GetParam();
  const std::vector<unsigned char> buf = Le(c.text);
  EXPECT_EQ(cp932::Utf16ProbeLength(buf.data(), c.room), c.expected);
}

const char16_t kThai = u'\u0E01';
const char16_t kHigh = 0xD800;
const char16_t kLow = 0xDC00;

INSTANTIATE_TEST_SUITE_P(
    Cases, ProbeTest,
    testing::Values(
        ProbeCase{"FourDoubleByteFillRoom", u"日本語で", 8, 8},
        ProbeCase{"FourDoubleByteMoreRoom", u"日本語で", 20, 8},
        ProbeCase{"StopsAtZeroUnit", std::u16string(u"あいう\0えお", 6), 20, 6},
        ProbeCase{"EmptyText", u"", 8, 0},
        ProbeCase{"MixedFillsRoomExactly", u"ABアイウエ", 8, 8},
        ProbeCase{"NextDoubleByteDoesNotFit", u"ABCアイウ", 8, 7},
        ProbeCase{"HalfWidthKanaIsOneByte", u"ｱｲｳ", 8, 3},
        ProbeCase{"UnmappableFirst", std::u16string{kThai, u'あ'}, 8, -1},
        ProbeCase{"UnmappableAmongConverted", std::u16string{u'あ', kThai, u'い'}, 8, -1},
        ProbeCase{"LoneHighSurrogate", std::u16string{u'あ', kHigh, u'い'}, 8, -1},
        ProbeCase{"LoneLowSurrogate", std::u16string{u'A', kLow}, 8, -1},
        ProbeCase{"SurrogatePair", std::u16string{u'A', kHigh, kLow}, 8, -1},
        ProbeCase{"UnmappableAfterFullRoom", std::u16string{u'あ', u'い', u'う', u'え', kThai},
                  8, 8},
        // One byte is left: the default character would fit, so it is reached.
        ProbeCase{"UnmappableWithOneByteLeft", std::u16string{u'あ', u'い', u'う', kThai}, 7,
                  -1},
        // う no longer fits, so conversion ends before the unmappable character.
        ProbeCase{"UnmappableAfterCharThatDoesNotFit",
                  std::u16string{u'A', u'あ', u'い', u'う', kThai}, 6, 5},
        ProbeCase{"NoRoom", std::u16string{kThai}, 0, 0}),
    [](const testing::TestParamInfo<ProbeCase>& info) { return info.param.name; });

// --- UTF-16LE to code page 932 -----------------------------------------------

struct ConvertCase {
  const char* name;
  std::string bytes;  // UTF-16LE input, exactly nbytes long
  std::size_t maxOut;
  std::string expected;
};

std::string Utf16Le(std::u16string_view units) {
  std::vector<unsigned char> v = Le(units);
  return std::string(v.begin(), v.end() - 2);  // without the terminator
}

class ConvertTest : public testing::TestWithParam<ConvertCase> {};

TEST_P(ConvertTest, Converts) {
  const ConvertCase& c = GetParam();
  // Bytes past nbytes must not be read: they would complete an odd last unit
  // as U+3042 and pair a trailing high surrogate with U+DC30.
  const std::string buf = c.bytes + Bytes({0x30, 0xDC, 0x42, 0x30});
  const auto* p = reinterpret_cast<const unsigned char*>(buf.data());
  EXPECT_EQ(cp932::Utf16LeToCp932(p, c.bytes.size(), c.maxOut), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ConvertTest,
    testing::Values(
        ConvertCase{"AllFits", Utf16Le(u"Aあｱ"), 10, "A\x82\xA0\xB1"},
        ConvertCase{"CutBetweenCharacters", Utf16Le(u"あいう"), 5, "\x82\xA0\x82\xA2"},
        ConvertCase{"CutBeforeDoubleByteAfterAscii", Utf16Le(u"Aあ"), 2, "A"},
        ConvertCase{"NoRoom", Utf16Le(u"A"), 0, ""},
        ConvertCase{"StopsAtZeroUnit", Utf16Le(std::u16string_view(u"A\0B", 3)), 10, "A"},
        // "A", then a last unit whose high byte is missing: 'B', not U+3042.
        ConvertCase{"OddLengthLastUnitHighByteZero", Bytes({0x41, 0x00, 0x42}), 10, "AB"},
        ConvertCase{"OddLengthSingleByte", Bytes({0x41}), 10, "A"},
        ConvertCase{"UnmappableBecomesQuestionMark", Utf16Le(std::u16string{u'A', kThai, u'B'}),
                    10, "A?B"},
        ConvertCase{"SurrogatePairIsOneQuestionMark", Utf16Le(u"A\U0001F600B"), 10, "A?B"},
        ConvertCase{"LoneSurrogatesEachQuestionMark",
                    Utf16Le(std::u16string{kLow, kHigh, u'B', kHigh}), 10, "??B?"},
        ConvertCase{"QuestionMarkMustFit", Utf16Le(std::u16string{u'あ', kThai}), 2,
                    "\x82\xA0"}),
    [](const testing::TestParamInfo<ConvertCase>& info) { return info.param.name; });

// --- code page 932 to UTF-8 --------------------------------------------------

struct DecodeCase {
  const char* name;
  std::string_view in;
  std::string expected;
};

class DecodeTest : public testing::TestWithParam<DecodeCase> {};

TEST_P(DecodeTest, Decodes) {
  EXPECT_EQ(cp932::ToUtf8(GetParam().in), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DecodeTest,
    testing::Values(
        DecodeCase{"Ascii", "Hello, ~\\"sv, "Hello, ~\\"},
        DecodeCase{"Nul", "a\0b"sv, std::string("a\0b", 3)},
        DecodeCase{"Kanji", "\x93\xFA\x96\x7B"sv, "日本"},
        DecodeCase{"HalfWidthKana", "\xB1\xDF"sv, "ｱﾟ"},
        DecodeCase{"CutLeadByte", "A\x82"sv, "A" + kBad},
        // 0x8241 is an empty cell; 'A' is shown as itself.
        DecodeCase{"UnmappedPairAsciiSecondKept", "\x82\x41\x42"sv, kBad + "AB"},
        DecodeCase{"LeadThenControlKept", "\x88\n"sv, kBad + "\n"},
        DecodeCase{"UnmappedPairHighSecondConsumed", "\x85\x80" "A"sv, kBad + "A"},
        DecodeCase{"InvalidTrailConsumed", "\x82\xFD" "A"sv, kBad + "A"},
        DecodeCase{"UnassignedSingleBytes", "\x80\xA0\xFD\xFE\xFF"sv,
                   kBad + kBad + kBad + kBad + kBad}),
    [](const testing::TestParamInfo<DecodeCase>& info) { return info.param.name; });

TEST(ToUtf8, AlwaysGivesValidUtf8) {
  for (unsigned a = 0; a <= 0xFF; ++a) {
    ASSERT_TRUE(utf8::IsValid(cp932::ToUtf8(Bytes({a})))) << std::hex << a;
    for (unsigned b = 0; b <= 0xFF; ++b)
      ASSERT_TRUE(utf8::IsValid(cp932::ToUtf8(Bytes({a, b, 0x82})))) << std::hex << a << b;
  }
}

}  // namespace
