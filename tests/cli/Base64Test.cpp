#include "cli/Base64.h"

#include <gtest/gtest.h>

namespace {

struct Base64Case {
  std::string bytes;
  std::string encoded;
};

void PrintTo(const Base64Case& c, std::ostream* os) { *os << ::testing::PrintToString(c.bytes); }

class Base64 : public ::testing::TestWithParam<Base64Case> {};

TEST_P(Base64, Encodes) { EXPECT_EQ(Base64Encode(GetParam().bytes), GetParam().encoded); }

// The RFC 4648 test vectors, then bytes that use the last characters of the
// alphabet and a zero byte.
INSTANTIATE_TEST_SUITE_P(
    Vectors, Base64,
    ::testing::Values(Base64Case{"", ""}, Base64Case{"f", "Zg=="}, Base64Case{"fo", "Zm8="},
                      Base64Case{"foo", "Zm9v"}, Base64Case{"foob", "Zm9vYg=="},
                      Base64Case{"fooba", "Zm9vYmE="}, Base64Case{"foobar", "Zm9vYmFy"},
                      Base64Case{std::string("\xff\xfe\x00", 3), "//4A"},
                      Base64Case{"/tmp/bad\xff/e", "L3RtcC9iYWT/L2U="}));

}  // namespace
