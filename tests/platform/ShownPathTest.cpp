// How paths are shown: UTF-8 names as they are, Shift_JIS names decoded, other
// bytes as U+FFFD, control characters visible, name by name.
#include <gtest/gtest.h>

#include "platform/ShownPath.h"

namespace {

struct Case {
  const char* name;
  std::string bytes;
  std::string shown;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class ShownPathTest : public ::testing::TestWithParam<Case> {};

TEST_P(ShownPathTest, ShowsEachNameInItsEncodingOnOneLine) {
  EXPECT_EQ(ShownPath(GetParam().bytes), GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(
    Paths, ShownPathTest,
    ::testing::Values(
        Case{"Empty", "", ""},
        Case{"Utf8", "/home/u/\xe8\xb3\x87\xe6\x96\x99/a.txt", "/home/u/資料/a.txt"},
        Case{"ShiftJisFolder", "/mnt/\x93\xfa\x96\x7b/a.txt", "/mnt/日本/a.txt"},
        // 表 is 0x95 0x5C: its second byte is the backslash of ASCII.
        Case{"ShiftJisWithBackslashByte", "/x/\x95\x5c.txt", "/x/表.txt"},
        Case{"HalfWidthKatakana", "/\xb1\xb2\xb3/", "/ｱｲｳ/"},
        // A UTF-8 folder holding a Shift_JIS file: each name on its own.
        Case{"MixedByName", "/\xe8\xb3\x87\xe6\x96\x99/\x93\xfa.txt", "/資料/日.txt"},
        Case{"Latin1", "/home/caf\xe9/", "/home/caf\xef\xbf\xbd/"},
        Case{"Latin1PairsAreNotTakenForKanji", "/d\xe9j\xe0 vu", "/d\xef\xbf\xbdj\xef\xbf\xbd vu"},
        Case{"LineFeed", "/a\nb/", "/a^Jb/"},
        Case{"ShiftJisWithControl", "/\x93\xfa\t/", "/日^I/"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
