// --jobs: how many files sokuro-scan reads at once changes nothing it writes.
#include <gtest/gtest.h>

#include <string>

#include "tests/cli/ScanFixture.h"
#include "tests/cli/ScanProcess.h"
#include "tests/support/SlowShare.h"

namespace {

// The golden tree plus many files of every kind, a dangling link (named on
// stderr, status 3), a FIFO and a loop.
void BuildBusyTree(TempTree& tree) {
  BuildGoldenTree(tree);
  const std::string utf16 = Utf16Le(u"日本語のテキスト");
  for (int i = 0; i < 120; ++i) {
    const std::string folder = "busy/" + std::to_string(i % 7) + "/";
    const std::string bytes = i % 3 == 0 ? kSjisText : i % 3 == 1 ? utf16 : "ascii only";
    tree.WriteFile(folder + "f" + std::to_string(i) + (i % 5 ? ".txt" : ".exe"), bytes);
  }
  tree.Symlink(tree.Path("gone.txt"), "busy/dangling.txt");
  tree.MakeFifo("busy/pipe.txt");
  tree.Symlink(tree.Root(), "busy/3/loop");
}

// With few descriptors (six for the plain build: the standard streams, the
// readers' signal and the two that one read of a file takes; a sanitizer's
// runtime holds some of its own) the readers can read only one file at a
// time; they wait for each other instead of failing files. The limit is the
// smallest with which the serial scan still runs.
TEST(JobsTest, FewDescriptorsGiveTheSameFindingsForEveryJobs) {
#if defined(__SANITIZE_ADDRESS__)
  constexpr bool kSanitized = true;
#elif defined(__has_feature)
  constexpr bool kSanitized = __has_feature(address_sanitizer);
#else
  constexpr bool kSanitized = false;
#endif
  // The sanitizers' runtime opens a pipe of its own to check memory (an
  // object's type, say): at the limit it fails there and reports nonsense.
  if (kSanitized) GTEST_SKIP() << "the sanitizers need descriptors of their own";
  TempTree tree;
  BuildBusyTree(tree);
  const ScanRun free = RunScan({"-r", "--format", "jsonl", "--jobs", "1", tree.Root()});
  ScanRunOptions limited;
  ScanRun serial;
  for (limited.descriptors = 6; limited.descriptors <= 32; ++limited.descriptors) {
    serial = RunScan({"-r", "--format", "jsonl", "--jobs", "1", tree.Root()}, limited);
    if (serial.out == free.out) break;
  }
  ASSERT_EQ(serial.out, free.out) << "no limit up to 32 lets the serial scan run: " << serial.err;
  for (const char* n : {"2", "16", "64"}) {
    const ScanRun run = RunScan({"-r", "--format", "jsonl", "--jobs", n, tree.Root()}, limited);
    EXPECT_EQ(run.out, serial.out) << "--jobs " << n << " with " << limited.descriptors;
    EXPECT_EQ(run.err, serial.err) << "--jobs " << n;
    EXPECT_EQ(run.exitCode, serial.exitCode) << "--jobs " << n;
  }
}

void ExpectSameForEveryJobs(const std::string& folder, const std::vector<std::string>& jobs) {
  for (const char* format : {"jsonl", "text"}) {
    const ScanRun serial = RunScan({"-r", "--format", format, "--jobs", "1", folder});
    ASSERT_NE(serial.out, "");
    for (const std::string& n : jobs) {
      const ScanRun run = n.empty() ? RunScan({"-r", "--format", format, folder})
                                    : RunScan({"-r", "--format", format, "--jobs", n, folder});
      EXPECT_EQ(run.out, serial.out) << format << " --jobs " << n;
      EXPECT_EQ(run.err, serial.err) << format << " --jobs " << n;
      EXPECT_EQ(run.exitCode, serial.exitCode) << format << " --jobs " << n;
    }
  }
}

TEST(JobsTest, TheOutputIsTheSameWhateverTheNumber) {
  TempTree tree;
  BuildBusyTree(tree);
  const ScanRun serial = RunScan({"-r", "--jobs", "1", tree.Root()});
  EXPECT_EQ(serial.exitCode, 3);  // the dangling link
  EXPECT_NE(serial.err.find("busy/dangling.txt"), std::string::npos) << serial.err;
  ExpectSameForEveryJobs(tree.Root(), {"", "2", "64"});
}

TEST(JobsTest, TheOutputIsTheSameOnASlowShare) {
  TempTree tree;
  BuildBusyTree(tree);
  SlowShare share(tree.Root(), 1);
  if (!share.Mounted()) GTEST_SKIP() << share.WhyNot();
  ExpectSameForEveryJobs(share.Root(), {"", "3"});
}

}  // namespace
