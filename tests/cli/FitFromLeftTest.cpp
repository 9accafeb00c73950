/*
 * Checks how CProgressLine::FitFromLeft shortens a text to a column limit, with a table of cases
 * run through one parameterized test.
 */
#include <gtest/gtest.h>

#include "cli/ProgressLine.h"

namespace {

struct FitCase {
  std::string text;
  int columns;
  std::string fitted;
};

void PrintTo(const FitCase& c, std::ostream* os) { *os << c.text << " in " << c.columns; }

class FitFromLeft : public ::testing::TestWithParam<FitCase> {};

TEST_P(FitFromLeft, KeepsTheEnd) {
  EXPECT_EQ(CProgressLine::FitFromLeft(GetParam().text, GetParam().columns), GetParam().fitted);
}

// The dots count too: at 11 columns 8 are left, "/語です" takes 7, and 本 would need 9.
INSTANTIATE_TEST_SUITE_P(
    Cases, FitFromLeft,
    ::testing::Values(FitCase{"/short/path", 11, "/short/path"},
                      FitCase{"/a/longer/path", 10, "...er/path"},
                      // Wide characters take two columns each.
                      FitCase{"/日本/語です", 12, "/日本/語です"},
                      FitCase{"/日本/語です", 11, ".../語です"},
                      FitCase{"/日本/語です", 9, "...語です"},
                      FitCase{"/日本/語です", 8, "...です"},
                      FitCase{"abcdef", 2, ".."}));

}  // namespace
