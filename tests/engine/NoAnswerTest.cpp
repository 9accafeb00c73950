// Reads that never answer (a FUSE mount of tests/support/slowfs.py on which
// chosen files and folders hang; skipped where FUSE cannot be had) are given
// up after the read timeout: the entry is named, and the scan goes on with
// the next one in queue order, whether steps wait for their data or are put
// off, and however many readers there are.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "engine/ReadAhead.h"
#include "engine/ScanEngine.h"
#include "platform/FolderListing.h"
#include "tests/engine/ReadAheadScan.h"
#include "tests/support/SlowShare.h"
#include "tests/support/TempTree.h"

namespace {

using namespace std::chrono_literals;

const std::string kSjis = "\x93\xfa\x96\x7b\x8c\xea\x82\xc5\x82\xb7";
const std::string kJis = "abc \x1b$BF|K\\8l\x1b(B end";

// Long enough for every answered read of the share, even on a loaded machine
// under a sanitizer; short enough for tests that wait for it many times.
constexpr auto kTimeout = 400ms;

// The findings of a scan of the local tree, with the share's paths: the
// entries that hang hold no text, so a scan that gives them up finds the same.
std::vector<Record> OnShare(std::vector<Record> records, const TempTree& source,
                            const SlowShare& share) {
  for (Record& r : records) std::get<0>(r).replace(0, source.Root().size(), share.Root());
  return records;
}

struct Setup {
  int threads;
  bool stepsWait;
};

void PrintTo(const Setup& s, std::ostream* os) {
  *os << s.threads << (s.stepsWait ? " readers, steps wait" : " readers, steps put off");
}

class GivenUp : public ::testing::TestWithParam<Setup> {};

// One file whose open never answers among others, and a folder whose listing
// never does (looking up its entries hangs): both are named, once each, in
// queue order, and every other finding comes, in order.
TEST_P(GivenUp, AHungFileAndAHungFolderAreNamedAndTheScanGoesOn) {
  const auto [threads, stepsWait] = GetParam();
  TempTree source;
  for (int i = 0; i < 24; ++i)
    source.WriteFile("f" + std::to_string(100 + i) + ".txt",
                     i == 5 ? "never read" : i % 2 ? kSjis : kJis);
  for (int i = 0; i < 6; ++i) source.WriteFile("deep/g" + std::to_string(i) + ".txt", kSjis);
  source.WriteFile("deep/dead/x.txt", "never listed");
  source.WriteFile("later/h.txt", kJis);
  SlowShare share(source.Root(), 0, {"--hang-reads", "f105.txt", "--hang-all", "deep/dead/*"});
  if (!share.Mounted()) GTEST_SKIP() << share.WhyNot();

  const ScanTranscript local = ScanOnce(source.Root(), true, 0, true);
  ASSERT_EQ(local.results.size(), 30u);
  const ScanTranscript scan = ScanOnce(share.Root(), true, threads, stepsWait, kTimeout);
  EXPECT_EQ(scan.results, OnShare(local.results, source, share));
  EXPECT_EQ(scan.noAnswer,
            (std::vector<std::string>{share.Root() + "f105.txt", share.Root() + "deep/dead/"}));
  EXPECT_TRUE(scan.unreadable.empty());
}

INSTANTIATE_TEST_SUITE_P(NoAnswerTest, GivenUp,
                         ::testing::Values(Setup{1, true}, Setup{3, true}, Setup{16, true},
                                           Setup{1, false}, Setup{16, false}));

// A folder on a slow share whose listing takes several timeouts, one answer
// per entry, is listed to its end: only a read without any answer for the
// timeout is given up.
TEST(NoAnswerTest, ABigFolderListedSlowlyIsNotGivenUp) {
  TempTree source;
  for (int i = 0; i < 60; ++i) source.WriteFile("f" + std::to_string(100 + i) + ".txt", kSjis);
  const ScanTranscript local = ScanOnce(source.Root(), false, 0, true);
  ASSERT_EQ(local.results.size(), 60u);
  for (const ::Setup setup : {::Setup{1, true}, ::Setup{16, false}}) {
    // A share of its own for each scan, so that no entry is known to the
    // kernel beforehand: each is looked up after 40 ms, and the listing
    // takes six times the timeout.
    SlowShare share(source.Root(), 40, -1);
    if (!share.Mounted()) GTEST_SKIP() << share.WhyNot();
    const ScanTranscript scan = ScanOnce(share.Root(), false, setup.threads, setup.stepsWait, kTimeout);
    EXPECT_EQ(scan.results, OnShare(local.results, source, share));
    EXPECT_TRUE(scan.noAnswer.empty());
    EXPECT_TRUE(scan.unreadable.empty());
  }
}

// More hung files in a row than readers may be left behind: the readers are
// never used up. The first kMaxLeftBehind leave their readers behind; the
// next ones hold their slots, and once every slot of the scan is held the
// entries that follow are given up without a read, one timeout each, so the
// scan still comes to its end, naming every hung file in order.
TEST(NoAnswerTest, MoreHungFilesThanReadersMayBeLeftBehind) {
  constexpr int kReaders = 16;
  constexpr int kHung = CReadAhead::kMaxLeftBehind + kReaders + 3;
  TempTree source;
  for (int i = 0; i < 5; ++i) source.WriteFile("a" + std::to_string(i) + ".txt", kSjis);
  for (int i = 0; i < kHung; ++i) source.WriteFile("sub/h" + std::to_string(i) + ".txt", "x");
  SlowShare share(source.Root(), 0, {"--hang-reads", "sub/*"});
  if (!share.Mounted()) GTEST_SKIP() << share.WhyNot();

  const ScanTranscript scan = ScanOnce(share.Root(), true, kReaders, true, kTimeout);
  const ScanTranscript local = ScanOnce(source.Root(), true, 0, true);
  ASSERT_EQ(local.results.size(), 5u);
  EXPECT_EQ(scan.results, OnShare(local.results, source, share));
  std::vector<std::string> hung;
  for (const FolderListing::Item& item : ReadFolderListing(source.Path("sub/")).items)
    if (item.name.front() != '.') hung.push_back(share.Root() + "sub/" + item.name);
  ASSERT_EQ(hung.size(), static_cast<std::size_t>(kHung));
  EXPECT_EQ(scan.noAnswer, hung);
  EXPECT_TRUE(scan.unreadable.empty());
}

}  // namespace
