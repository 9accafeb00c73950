/*
 * Checks two byte-level methods of CScanEngine: the conversion of escape-switched JIS text to
 * Shift_JIS, and a copy that terminates its output. The conversion cases are rows of a table fed
 * to one parameterised test, while a pair outside the JIS range has a test of its own. The table
 * test and the copy test fill the destination with 0xEE first, so a missing terminator or a write
 * too far shows.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/ScanEngine.h"

namespace {

struct JisCase {
  const char* name;
  std::string source;
  int startTwoByte;
  std::string expected;
};

// 日 = JIS 467C / SJIS 93FA, 本 = 4B5C / 967B, あ = 2422 / 82A0.
const JisCase kCases[] = {
    {"empty", "", 0, ""},
    {"emptyTwoByte", "", 1, ""},
    {"asciiOnly", "abc", 0, "abc"},
    {"escapeSwitchesToPairs", "a\x1b$BF|K\\\x1b(Bz", 0, "a\x93\xfa\x96\x7bz"},
    {"escapeDirectlyFollowedByReturn", "\x1b$B\x1b(Bxy", 0, "xy"},
    {"midRunWithFlagConvertsFromFirstByte", "F|K\\\x1b(Bz", 1, "\x93\xfa\x96\x7bz"},
    {"midRunWithoutFlagCopiesUntilEscape", "F|K\\\x1b$B$\"", 0, "F|K\\\x82\xa0"},
    {"cutPairAtEndIsDropped", "\x1b$BF|K", 0, "\x93\xfa"},
    {"cutPairAloneWithFlag", "F", 1, ""},
    {"escapeCutAtEnd", "ab\x1b$", 0, "ab\x1b$"},
    {"escapeCutAfterEsc", "ab\x1b", 0, "ab\x1b"},
    {"otherEscapesCopiedInSingleByteMode", "\x1b(Jx\x1b$@", 0, "\x1b(Jx\x1b$@"},
    {"escapeAtVeryEnd", "ab\x1b$B", 0, "ab"},
};

class JisToSjisTest : public ::testing::TestWithParam<JisCase> {};

TEST_P(JisToSjisTest, ConvertsAndTerminates) {
  const JisCase& c = GetParam();
  CScanEngine engine;
  // Exactly the room the contract promises, guarded by a canary.
  std::vector<unsigned char> dest(c.source.size() + 1 + 1, 0xEE);
  int written = engine.JisToSjis(dest.data(), reinterpret_cast<const unsigned char*>(c.source.c_str()),
                                 c.startTwoByte);
  // The count leaves out the terminator. For escapeSwitchesToPairs, 12 source bytes become 6, so
  // the zero is at dest[6] and the canary at dest[13].
  ASSERT_EQ(written, static_cast<int>(c.expected.size()));
  EXPECT_EQ(std::string(reinterpret_cast<char*>(dest.data()), written), c.expected);
  EXPECT_EQ(dest[written], 0);
  EXPECT_EQ(dest[c.source.size() + 1], 0xEE) << "wrote beyond strlen(source) + 1";
}

INSTANTIATE_TEST_SUITE_P(Cases, JisToSjisTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(JisToSjisTest, PairOutsideRangeGivesTwoZeroBytesAndGoesOn) {
  CScanEngine engine;
  const unsigned char source[] = "\x1b$B\n!$\"";  // "\n!" is no JIS X 0208 pair
  unsigned char dest[sizeof source] = {};
  // The zero bytes count as output, so the length has to come from the return value: strlen would
  // stop at dest[0].
  int written = engine.JisToSjis(dest, source, 0);
  ASSERT_EQ(written, 4);
  EXPECT_EQ(dest[0], 0);
  EXPECT_EQ(dest[1], 0);
  EXPECT_EQ(dest[2], 0x82);  // the following 2422 still converts
  EXPECT_EQ(dest[3], 0xA0);
}

TEST(CopyBytesTest, WritesTwoZeroBytesAfterTheCopy) {
  CScanEngine engine;
  const unsigned char src[] = {'a', 'b', 'c'};
  unsigned char dest[6];
  std::memset(dest, 0xEE, sizeof dest);
  engine.CopyBytes(dest, src, 3);
  EXPECT_EQ(std::memcmp(dest, "abc\0\0", 5), 0);
  EXPECT_EQ(dest[5], 0xEE);

  // A count of zero or below copies nothing but still writes both zero bytes, so the destination
  // needs room for two even then.
  for (int n : {0, -5}) {
    std::memset(dest, 0xEE, sizeof dest);
    engine.CopyBytes(dest, src, n);
    EXPECT_EQ(dest[0], 0) << n;
    EXPECT_EQ(dest[1], 0) << n;
    EXPECT_EQ(dest[2], 0xEE) << n;
  }
}

}  // namespace
