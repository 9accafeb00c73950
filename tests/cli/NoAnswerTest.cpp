// A file whose reads never answer (a FUSE mount of tests/support/slowfs.py;
// skipped where FUSE cannot be had): sokuro-scan gives it up after
// --read-timeout, names it on stderr, writes every other finding in order
// and ends with status 3, the same for every --jobs, also with only six
// descriptors to hold.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "tests/cli/ScanFixture.h"
#include "tests/cli/ScanProcess.h"
#include "tests/support/SlowShare.h"

namespace {

// The golden tree, and beside it a folder of many files, one of which (with
// findings of its own) hangs.
void BuildTreeWithHungFile(TempTree& tree) {
  BuildGoldenTree(tree);
  for (int i = 0; i < 30; ++i)
    tree.WriteFile("many/f" + std::to_string(i) + ".txt", i % 3 ? kSjisText : "ascii only");
  tree.WriteFile("many/hung.txt", kSjisText);
}

// The jsonl output of a scan of the local tree as the share shows it: the
// root replaced, and the hung file's findings left out.
std::string Reference(const std::string& local, const TempTree& tree, const SlowShare& share) {
  std::istringstream lines(local);
  std::string line, out;
  const std::string root = tree.Root().substr(0, tree.Root().size() - 1);
  const std::string shareRoot = share.Root().substr(0, share.Root().size() - 1);
  while (std::getline(lines, line)) {
    if (line.find("/many/hung.txt\"") != std::string::npos) continue;
    for (std::size_t at = line.find(root); at != std::string::npos; at = line.find(root, at))
      line.replace(at, root.size(), shareRoot);
    out += line + "\n";
  }
  return out;
}

bool Sanitized() {
#if defined(__SANITIZE_ADDRESS__)
  return true;
#elif defined(__has_feature)
  return __has_feature(address_sanitizer);
#else
  return false;
#endif
}

TEST(NoAnswerTest, TheHungFileIsNamedAndEveryOtherFindingComesInOrder) {
  TempTree tree;
  BuildTreeWithHungFile(tree);
  SlowShare share(tree.Root(), 0, {"--hang-reads", "many/hung.txt"});
  if (!share.Mounted()) GTEST_SKIP() << share.WhyNot();
  const ScanRun local = RunScan({"-r", "--format", "jsonl", tree.Root()});
  ASSERT_EQ(local.exitCode, 0) << local.err;
  const std::string reference = Reference(local.out, tree, share);
  ASSERT_NE(reference, local.out);
  const std::string message =
      "sokuro-scan: '" + share.Root() + "many/hung.txt' did not answer within 0.5 s\n";

  struct Case {
    const char* jobs;
    int descriptors;  // 0: no limit
  };
  std::vector<Case> cases{{"1", 0}, {"2", 0}, {"64", 0}};
  // Six: the standard streams, the hung read's two (the file's handle and
  // the open that never returns) and one for the read of each other file.
  // The sanitizers' runtime needs descriptors of its own.
  if (!Sanitized())
    for (const char* jobs : {"1", "2", "64"}) cases.push_back({jobs, 6});
  for (const Case& c : cases) {
    ScanRunOptions options;
    options.descriptors = c.descriptors;
    const ScanRun run = RunScan(
        {"-r", "--format", "jsonl", "--read-timeout", "0.5", "--jobs", c.jobs, share.Root()},
        options);
    const std::string what = std::string("--jobs ") + c.jobs +
                             (c.descriptors ? " with 6 descriptors" : "");
    EXPECT_EQ(run.exitCode, 3) << what;
    EXPECT_EQ(run.err, message) << what;
    EXPECT_EQ(run.out, reference) << what;
  }
}

// The text format and the default number of readers: the message names the
// file as other messages do, and the findings written are those of the
// local tree less the hung file's.
TEST(NoAnswerTest, TextOutputLeavesOutOnlyTheHungFile) {
  TempTree tree;
  BuildGoldenTree(tree);
  tree.WriteFile("x/hung.txt", kSjisText);
  SlowShare share(tree.Root(), 0, {"--hang-reads", "x/hung.txt"});
  if (!share.Mounted()) GTEST_SKIP() << share.WhyNot();
  const ScanRun run = RunScan({"-r", "--read-timeout", "0.25", share.Root()});
  EXPECT_EQ(run.exitCode, 3);
  EXPECT_EQ(run.err, "sokuro-scan: '" + share.Root() + "x/hung.txt' did not answer within 0.25 s\n");
  EXPECT_EQ(run.out.find("hung.txt"), std::string::npos) << run.out;
  TempTree golden;
  BuildGoldenTree(golden);
  const ScanRun local = RunScan({"-r", golden.Root()});
  std::string expected = local.out;
  const std::string root = golden.Root().substr(0, golden.Root().size() - 1);
  const std::string shareRoot = share.Root().substr(0, share.Root().size() - 1);
  for (std::size_t at = expected.find(root); at != std::string::npos; at = expected.find(root, at))
    expected.replace(at, root.size(), shareRoot);
  EXPECT_EQ(run.out, expected);
}

}  // namespace
