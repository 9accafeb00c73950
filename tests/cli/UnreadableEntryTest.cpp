// Entries that cannot be read are named on standard error and change the exit
// status; a reader that stops early ends the scan with status 1, quietly.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "tests/cli/ScanFixture.h"
#include "tests/cli/ScanProcess.h"
#include "tests/support/TempTree.h"

namespace {

// A chain of folders whose full path is longer than PATH_MAX, made one step at
// a time relative to the one before; returns the chain's first folder.
std::string MakeTooDeep(TempTree& tree) {
  const std::string top = tree.MakeDir("deep");
  int fd = open(top.c_str(), O_RDONLY | O_DIRECTORY);
  const std::string name(200, 'd');
  for (int i = 0; fd >= 0 && i < 25; ++i) {
    mkdirat(fd, name.c_str(), 0755);
    const int next = openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY);
    close(fd);
    fd = next;
  }
  if (fd >= 0) {
    const int file = openat(fd, "far.txt", O_WRONLY | O_CREAT, 0644);
    if (file >= 0) (void)!write(file, kSjisText.data(), kSjisText.size()), close(file);
    close(fd);
  }
  return top;
}

// Unreadable whoever runs the scan, root included: a link to nothing and a
// folder too deep to name. The rest of the scan goes on.
TEST(UnreadableEntryTest, EachIsNamedAndTheStatusSaysSo) {
  TempTree tree;
  tree.WriteFile("a.txt", "abc" + kSjisText);
  tree.Symlink(tree.Path("missing.txt"), "broken.txt");
  MakeTooDeep(tree);
  const ScanRun run = RunScan({"-r", "--defaults", "--format", "jsonl", tree.Root()});
  EXPECT_EQ(run.exitCode, 3) << run.err;
  EXPECT_NE(run.out.find(tree.Path("a.txt")), std::string::npos) << run.out;
  EXPECT_NE(run.err.find("sokuro-scan: cannot read '" + tree.Path("broken.txt") +
                         "': No such file or directory\n"),
            std::string::npos)
      << run.err;
  EXPECT_NE(run.err.find("': File name too long\n"), std::string::npos) << run.err;
  EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 2) << run.err;

  // Without them: a complete scan, status 0, nothing on standard error.
  std::remove(tree.Path("broken.txt").c_str());
  const ScanRun clean = RunScan({"--defaults", tree.Root()});
  EXPECT_EQ(clean.exitCode, 0) << clean.err;
  EXPECT_EQ(clean.err, "");
}

TEST(UnreadableEntryTest, AReaderThatStopsEarlyEndsTheScanWithStatusOne) {
  TempTree tree;
  for (int i = 0; i < 3000; ++i) tree.WriteFile("f" + std::to_string(i) + ".txt", "abc" + kSjisText);
  // More than a pipe holds, and the reader gone after its first byte.
  const std::string script = tree.WriteFile(
      "script.sh", "'" SOKURO_SCAN_BIN "' --defaults '" + tree.Root() + "' 2>'" + tree.Path("err") +
                       "' | head -c 1 >/dev/null; echo ${PIPESTATUS[0]}\n");
  FILE* shell = popen(("bash '" + script + "'").c_str(), "r");
  ASSERT_NE(shell, nullptr);
  char status[16] = {};
  ASSERT_NE(fgets(status, sizeof status, shell), nullptr);
  pclose(shell);
  EXPECT_EQ(std::string(status), "1\n");
  FILE* err = std::fopen(tree.Path("err").c_str(), "r");
  ASSERT_NE(err, nullptr);
  EXPECT_EQ(std::fgetc(err), EOF) << "a message for a closed pipe";
  std::fclose(err);
}

}  // namespace
