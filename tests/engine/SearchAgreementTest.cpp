#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "engine/HeadChecks.h"
#include "engine/ScanEngine.h"
#include "engine/Utf8Text.h"
#include "tests/engine/ReferenceWalk.h"

namespace {

std::vector<ReferenceFinding> Engine(const std::vector<unsigned char>& bytes) {
  CScanEngine engine;
  engine.m_bSkipBinary = false;  // the detection alone, as the plain walk does it
  CResultList results;
  engine.DetectInBuffer("/t/a.txt", bytes, &results);
  std::vector<ReferenceFinding> out;
  for (const auto& r : results) out.push_back({r.m_nKind, r.m_nOffset});
  return out;
}

// Random buffers drawn from few byte values, so that runs, near-runs, escapes
// and UTF-16 text occur at every alignment, also across 64-byte blocks and at
// the very end of the buffer.
TEST(SearchAgreementTest, FastSearchesFindWhatThePlainWalkFinds) {
  const std::vector<std::vector<unsigned char>> alphabets = {
      {0x93, 0xFA, 0x20, 0x82, 0xA0},             // lead and trail bytes, a space
      {0x81, 0x40, 0x9F, 0xFC, 0xE0, 0x7F, 0x80},  // the classes' edges
      {0x1B, '$', 'B', 0x88, 0x9F},               // escapes among double bytes
      {0x00, 0xE5, 0x65, 0x30, 0x42, 0x0E},       // UTF-16 pieces with zeros
  };
  std::mt19937 random(20261216);
  int found = 0;
  for (const auto& alphabet : alphabets) {
    std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
    for (std::size_t size : {1u, 7u, 8u, 9u, 63u, 64u, 65u, 71u, 72u, 130u, 20000u, 20005u}) {
      for (int round = 0; round < 40; ++round) {
        std::vector<unsigned char> bytes(size);
        for (auto& byte : bytes) byte = alphabet[pick(random)];
        const auto expected = ReferenceWalk(bytes.data(), bytes.size());
        found += static_cast<int>(expected.size());
        ASSERT_EQ(Engine(bytes), expected) << "alphabet " << &alphabet - &alphabets[0]
                                           << ", size " << size << ", round " << round;
      }
    }
  }
  EXPECT_GT(found, 100);  // the inputs did exercise the searches
}

// Buffers made of whole characters, cut to size (which may cut the last one):
// UTF-8 text with Shift_JIS among it, and EUC-JP text with and without a byte
// that no EUC-JP text has.
TEST(SearchAgreementTest, Utf8AndEucJpTextFindWhatThePlainWalkFinds) {
  const std::vector<std::vector<std::string>> alphabets = {
      {"\xe3\x81\x82", "\xe6\x97\xa5", "\xed\x95\x9c", "\xf0\x9f\x98\x80", "\xc3\xa9", " "},
      {"\xe3\x81\x82", "\xe6\x97\xa5", "\x82\xa0", "\x93\xfa", "\xe0\xa1", "a"},
      {"\xa4\xa2", "\xc6\xfc", "\x8e\xb1", "\x8f\xb0\xa1", "\xe0\xa1", " ", "\x1b$B"},
      {"\xa4\xa2", "\xc6\xfc", "\xe0\xa1", "\xe3\x81\x82", "a"},
      // The edges of UTF-8's second-byte ranges, well-formed, and each one over.
      {"\xe0\xa0\x80", "\xed\x9f\xbf", "\xf0\x90\x80\x80", "\xf4\x8f\xbf\xbf", "\xc2\x80", "a"},
      {"\xe0\xa0\x80", "\xe0\x9f\x80", "\xed\xa0\x80", "\xf0\x8f\xbf\xbf", "\xf4\x90\x80\x80",
       "\xc1\xbf", "\xf5", "\xef\xbf\xbf", "a"},
      // Pairs only, with a lone byte now and then that breaks them.
      {"\xa4\xa2", "\xfe\xfe", "\xe0\xa1", " ", "\xa4\xa2\xa4\xa2\xa4\xa2\xa4\xa2\xa4\xa2\xa4\xa2"},
      {"\xa4\xa2", "\xc6\xfc", "\xe0\xa1", " ", "\xa1"},
  };
  std::mt19937 random(20261217);
  int found = 0;
  for (const auto& alphabet : alphabets) {
    std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
    // Mostly one character over and over, so that long runs of one kind occur.
    std::uniform_int_distribution<int> repeat(1, 12);
    for (std::size_t size : {1u, 7u, 8u, 9u, 12u, 63u, 64u, 65u, 130u, 1000u, 20000u, 20005u}) {
      for (int round = 0; round < 40; ++round) {
        std::string text;
        while (text.size() < size) {
          const std::string& piece = alphabet[pick(random)];
          for (int k = repeat(random); k > 0; --k) text += piece;
        }
        text.resize(size);
        std::vector<unsigned char> bytes(text.begin(), text.end());
        // The whole-head check of UTF-8, 16 bytes at a time, against the
        // character by character one (on the padded bytes it is given).
        const int n = static_cast<int>(bytes.size());
        bytes.resize(bytes.size() + 128);
        ASSERT_EQ(codesearch::IsUtf8Head(bytes.data(), n),
                  codesearch::Utf8Text(bytes.data(), n).Covers(0, n))
            << text;
        bytes.resize(static_cast<std::size_t>(n));
        const auto expected = ReferenceWalk(bytes.data(), bytes.size());
        found += static_cast<int>(expected.size());
        ASSERT_EQ(Engine(bytes), expected) << "alphabet " << &alphabet - &alphabets[0]
                                           << ", size " << size << ", round " << round;
      }
    }
  }
  EXPECT_GT(found, 100);
}

TEST(SearchAgreementTest, RunEndingExactlyAtTheLastByteOfABlock) {
  for (int start : {0, 1, 55, 56, 57, 63, 64, 120, 19992}) {
    std::vector<unsigned char> bytes(start + 8, 'a');
    for (int k = 0; k < 8; k += 2) {
      bytes[start + k] = 0x93;
      bytes[start + k + 1] = 0xFA;
    }
    EXPECT_EQ(Engine(bytes), (std::vector<ReferenceFinding>{{0, start}})) << start;
    bytes.pop_back();  // the run is cut: nothing
    EXPECT_TRUE(Engine(bytes).empty()) << start;
  }
}

}  // namespace
