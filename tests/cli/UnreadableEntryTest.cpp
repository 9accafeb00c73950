// Entries that cannot be read are named on standard error and change the exit
// status; a reader that stops early ends the scan with status 1, quietly.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "tests/cli/ScanFixture.h"
#include "tests/cli/ScanProcess.h"
#include "tests/platform/KernelFiles.h"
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

// Scans the tree (a.txt with Shift_JIS text and links that lead into the
// kernel's file systems) with one reader and with many: the one finding,
// nothing on standard error and status 0 each time.
void ExpectOnlyTheFindingQuietlyForEveryJobs(const TempTree& tree) {
  for (const char* jobs : {"1", "16", "2"}) {
    const ScanRun run = RunScan({"-r", "--defaults", "--format", "jsonl", "--jobs", jobs, tree.Root()});
    EXPECT_EQ(run.exitCode, 0) << "--jobs " << jobs << "\n" << run.err;
    EXPECT_EQ(run.err, "") << "--jobs " << jobs;
    EXPECT_EQ(std::count(run.out.begin(), run.out.end(), '\n'), 1) << "--jobs " << jobs << "\n" << run.out;
    EXPECT_NE(run.out.find(tree.Path("a.txt")), std::string::npos) << "--jobs " << jobs;
  }
}

// Under ordinary names: the kernel's message log, and folders and files of
// /proc and /sys. None is followed and none is named, whichever thread comes
// to it. With CAP_SYSLOG given up, opening the log would be refused and so
// named: a scan that stays quiet never opened it.
TEST(UnreadableEntryTest, LinksIntoProcAndSysAreLeftAloneQuietly) {
  TempTree tree;
  tree.WriteFile("a.txt", "abc" + kSjisText);
  int links = 0;
  const std::vector<std::pair<const char*, const char*>> targets{
      {"/proc/kmsg", "log.txt"},        {"/proc/", "proc"},
      {"/proc/self/", "sub/self"},      {"/proc/self/status", "status.txt"},
      {"/sys/kernel/", "kernel"},       {"/sys/kernel/uevent_seqnum", "sub/seqnum.txt"},
      {"/sys/kernel/debug/", "debug"}};
  for (const auto& [target, name] : targets)
    if (access(target, F_OK) == 0) tree.Symlink(target, name), ++links;
  if (links == 0) GTEST_SKIP() << "neither /proc nor /sys here";
  std::string why;
  if (access("/proc/kmsg", F_OK) == 0 && !kernelfiles::GiveUpTheKernelLog(&why)) GTEST_SKIP() << why;
  ExpectOnlyTheFindingQuietlyForEveryJobs(tree);
}

// The trace pipes of a tracefs instance made for the test, under ordinary
// names: never opened (inotify would see it), never named.
TEST(UnreadableEntryTest, LinksToTracePipesAreLeftAloneQuietly) {
  kernelfiles::TraceInstance trace;
  if (!trace.Ready()) GTEST_SKIP() << trace.WhyNot();
  TempTree tree;
  tree.WriteFile("a.txt", "abc" + kSjisText);
  tree.Symlink(trace.Pipe(), "notes");
  tree.Symlink(trace.RawPipe(), "sub/data.txt");
  kernelfiles::OpenWatch watch({trace.Pipe(), trace.RawPipe()});
  ASSERT_EQ(watch.WhyNot(), "");
  ExpectOnlyTheFindingQuietlyForEveryJobs(tree);
  EXPECT_EQ(watch.Opened(), "");
}

// `| head -c 1` after the findings, `| head -n 1` after the names of -l:
// status 1 and not a word on stderr, as a pipeline expects.
TEST(UnreadableEntryTest, AReaderThatStopsEarlyEndsTheScanWithStatusOne) {
  TempTree tree;
  for (int i = 0; i < 3000; ++i) tree.WriteFile("f" + std::to_string(i) + ".txt", "abc" + kSjisText);
  // More than a pipe holds, and the reader gone after its first byte or line.
  struct Case {
    std::string flags, reader;
  };
  for (const Case& c : {Case{"--defaults", "head -c 1"}, Case{"--defaults -l", "head -n 1"}}) {
    const std::string script = tree.WriteFile(
        "script.sh", "'" SOKURO_SCAN_BIN "' " + c.flags + " '" + tree.Root() + "' 2>'" +
                         tree.Path("err") + "' | " + c.reader + " >/dev/null; echo ${PIPESTATUS[0]}\n");
    FILE* shell = popen(("bash '" + script + "'").c_str(), "r");
    ASSERT_NE(shell, nullptr);
    char status[16] = {};
    ASSERT_NE(fgets(status, sizeof status, shell), nullptr);
    pclose(shell);
    EXPECT_EQ(std::string(status), "1\n") << c.flags;
    FILE* err = std::fopen(tree.Path("err").c_str(), "r");
    ASSERT_NE(err, nullptr);
    EXPECT_EQ(std::fgetc(err), EOF) << "a message for a closed pipe: " << c.flags;
    std::fclose(err);
  }
}

}  // namespace
