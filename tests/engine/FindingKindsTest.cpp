/*
 * Checks the table that ties each finding kind's number to its tag, caption, encoding name, icons
 * and decoder. The expected values are written out again here, so a change in the table shows up
 * as a failure. Lookups are tried in both forms: FindFindingKind gives null for an unknown number,
 * while FindingKindOrShiftJis falls back to Shift_JIS.
 */
#include "engine/FindingKinds.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>
#include <string>

#include "engine/ResultRecord.h"

namespace {

struct KindValues {
  std::int32_t number;
  const char* tag;      // the tag at offset 123
  const char* caption;  // the caption part for a window at 5000000000 of 3500 bytes
  const char* encoding;
  const char* icon;
  const char* selectedIcon;
  HitDecoder decoder;
};

// What each kind stores, prints and shows; the outputs depend on these.
const KindValues kKinds[] = {
    {0, "S 123:", "(S:5000000000 + 3500)", "Shift_JIS", ":/res/icons/finding.svg",
     ":/res/icons/finding-selected.svg", HitDecoder::kShiftJis},
    {10, "U:123:", "(U:5000000000 + 3500)", "UTF-16LE", ":/res/icons/finding.svg",
     ":/res/icons/finding-selected.svg", HitDecoder::kUtf16Le},
    {20, "J:123:", "(J:5000000000 + 3500)", "ISO-2022-JP", ":/res/icons/finding.svg",
     ":/res/icons/finding-selected.svg", HitDecoder::kJis},
    {30, "E:123:", "(E:5000000000 + 3500)", "EUC-JP", ":/res/icons/finding-eucjp.svg",
     ":/res/icons/finding-eucjp-selected.svg", HitDecoder::kEucJp},
};

TEST(FindingKindsTest, EachNumberFindsItsKindsValues) {
  // Equal sizes make a kind added to the table without a row here fail.
  ASSERT_EQ(kFindingKinds.size(), std::size(kKinds));
  for (const KindValues& k : kKinds) {
    const FindingKind* kind = FindFindingKind(k.number);
    ASSERT_NE(kind, nullptr) << k.number;
    EXPECT_EQ(kind->number, k.number);
    EXPECT_EQ(kind->Tag(123), k.tag);
    // The offset does not fit in 32 bits, so a caption built from a narrowed value would differ.
    EXPECT_EQ(kind->Caption(5000000000, 3500), k.caption);
    EXPECT_STREQ(kind->encoding, k.encoding);
    EXPECT_STREQ(kind->icon, k.icon);
    EXPECT_STREQ(kind->selectedIcon, k.selectedIcon);
    EXPECT_EQ(kind->decoder, k.decoder) << k.number;
    // Comparing addresses shows that the lookups return the table's own element, not an equal
    // copy.
    EXPECT_EQ(&FindingKindOrShiftJis(k.number), kind);
    EXPECT_EQ(&kFindingKinds[FindingKindIndex(*kind)], kind);
  }
}

TEST(FindingKindsTest, TheRecordsNamesAreTheTablesNumbers) {
  // The std::string operand makes this compare characters; two const char* would compare
  // addresses.
  EXPECT_EQ(FindFindingKind(CResultRecord::kKindShiftJis)->encoding, std::string("Shift_JIS"));
  EXPECT_EQ(FindFindingKind(CResultRecord::kKindUtf16Le)->encoding, std::string("UTF-16LE"));
  EXPECT_EQ(FindFindingKind(CResultRecord::kKindJis)->encoding, std::string("ISO-2022-JP"));
  EXPECT_EQ(FindFindingKind(CResultRecord::kKindEucJp)->encoding, std::string("EUC-JP"));
}

TEST(FindingKindsTest, ANumberNoKindHasIsShownAsShiftJis) {
  // These lie below, between and above the valid numbers 0, 10, 20 and 30.
  for (std::int32_t number : {-1, 1, 7, 40}) {
    EXPECT_EQ(FindFindingKind(number), nullptr) << number;
    EXPECT_EQ(FindingKindOrShiftJis(number).number, CResultRecord::kKindShiftJis) << number;
  }
}

}  // namespace
