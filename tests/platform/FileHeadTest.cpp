// Reading a file's first bytes: regular files only, whatever a link points to
// at the moment it is read.
#include <gtest/gtest.h>
#include <stdio.h>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "platform/FileHead.h"
#include "tests/platform/KernelFiles.h"
#include "tests/support/TempTree.h"

namespace {

TEST(FileHeadTest, ReadsRegularFilesThroughLinksAndNothingElse) {
  TempTree tree;
  const std::string file = tree.WriteFile("a.txt", "0123456789");
  tree.Symlink(file, "link.txt");
  tree.MakeFifo("pipe");
  tree.Symlink(tree.Path("pipe"), "to-pipe.txt");
  unsigned char buffer[8] = {};
  EXPECT_EQ(ReadFileHead(file, buffer, sizeof buffer), 8);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), 8), "01234567");
  EXPECT_EQ(ReadFileHead(tree.Path("link.txt"), buffer, sizeof buffer), 8);
  for (const char* other : {"pipe", "to-pipe.txt", "missing.txt", ""})
    EXPECT_EQ(ReadFileHead(tree.Path(other), buffer, sizeof buffer), -1) << other;
  EXPECT_EQ(ReadFileHead("/dev/null", buffer, sizeof buffer), -1);
}

// With one descriptor left (the others held, say, by reads hanging on a mount
// whose server went away), a file is still read, also through a link, and a
// FIFO behind a link is still never opened.
TEST(FileHeadTest, OneFreeDescriptorIsEnoughToReadAFile) {
  TempTree tree;
  const std::string file = tree.WriteFile("sub/a.txt", "0123456789");
  tree.Symlink(file, "link.txt");
  tree.MakeFifo("pipe");
  tree.Symlink(tree.Path("pipe"), "to-pipe.txt");
  // Once with descriptors to spare, so that the mount table is known.
  unsigned char warm[8];
  ASSERT_EQ(ReadFileHead(file, warm, sizeof warm), 8);
  rlimit before{};
  ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &before), 0);
  // The lowest free descriptor, then a limit that leaves only it.
  const int free = dup(0);
  ASSERT_GE(free, 0);
  close(free);
  rlimit tight = before;
  tight.rlim_cur = static_cast<rlim_t>(free) + 1;
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &tight), 0);
  const int only = dup(0), second = dup(0);
  close(only);
  if (second >= 0) close(second);
  struct Read {
    long n;
    int error;
    std::string bytes;
  };
  std::vector<Read> reads;
  for (const std::string& path : {file, tree.Path("link.txt"), tree.Path("to-pipe.txt")}) {
    unsigned char buffer[8] = {};
    int error = -1;
    const long n = ReadFileHead(path, buffer, sizeof buffer, &error);
    reads.push_back({n, error, std::string(reinterpret_cast<char*>(buffer), n > 0 ? n : 0)});
  }
  setrlimit(RLIMIT_NOFILE, &before);
  ASSERT_EQ(only, free);
  ASSERT_LT(second, 0) << "the limit did not hold";
  for (int k : {0, 1}) {
    EXPECT_EQ(reads[k].n, 8) << k << ": " << std::strerror(reads[k].error);
    EXPECT_EQ(reads[k].bytes, "01234567") << k;
  }
  EXPECT_EQ(reads[2].n, -1);
  EXPECT_EQ(reads[2].error, 0);
}

// The size a file reports bounds the read, except 0: the kernel's own files
// report that and have text all the same.
TEST(FileHeadTest, ReadsNoMoreThanTheSizeYetKernelFilesWhole) {
  TempTree tree;
  const std::string file = tree.WriteFile("short.txt", "abc");
  unsigned char buffer[64];
  EXPECT_EQ(ReadFileHead(file, buffer, sizeof buffer), 3);
  EXPECT_EQ(ReadFileHead(tree.WriteFile("empty.txt", ""), buffer, sizeof buffer), 0);
  if (access("/proc/self/status", R_OK) != 0) GTEST_SKIP() << "no /proc here";
  const long n = ReadFileHead("/proc/self/status", buffer, sizeof buffer);
  ASSERT_GT(n, 5);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), 5), "Name:");
}

struct LeftAloneCase {
  std::string what;
  std::string path;
};

// Each file is not read, not named as unreadable (error 0), and taken for one
// whose reading changes state when `consumes`.
void ExpectLeftAlone(const std::vector<LeftAloneCase>& cases, bool consumes) {
  unsigned char buffer[16];
  for (const LeftAloneCase& c : cases) {
    int error = -1;
    EXPECT_EQ(ReadFileHead(c.path, buffer, sizeof buffer, &error), -1) << c.what;
    EXPECT_EQ(error, 0) << c.what << ": " << std::strerror(error);
    EXPECT_EQ(ReadingConsumesData(c.path), consumes) << c.what;
  }
}

// Reading the kernel's message log takes the messages away from the system
// log: a scan never opens it, whatever name leads to it (/proc/self/fd/N is a
// name in proc itself). With CAP_SYSLOG given up, an attempt to open it would
// fail and show as an error. A file of that name elsewhere is just a file.
TEST(FileHeadTest, TheKernelLogIsNeverOpenedWhateverNameLeadsToIt) {
  TempTree tree;
  const std::string plain = tree.WriteFile("kmsg", "not the log");
  unsigned char buffer[16];
  EXPECT_FALSE(ReadingConsumesData(plain));
  EXPECT_EQ(ReadFileHead(plain, buffer, sizeof buffer), 11);
  if (access("/proc/kmsg", F_OK) != 0) GTEST_SKIP() << "no /proc/kmsg here";
  std::string why;
  if (!kernelfiles::GiveUpTheKernelLog(&why)) GTEST_SKIP() << why;
  const int held = open("/proc/kmsg", O_PATH | O_CLOEXEC);
  ASSERT_GE(held, 0);
  tree.Symlink("/proc/kmsg", "log.txt");
  ExpectLeftAlone({{"the log itself", "/proc/kmsg"},
                   {"a link named log.txt", tree.Path("log.txt")},
                   {"a link to that link", tree.Symlink(tree.Path("log.txt"), "notes")},
                   {"a name in proc", "/proc/self/fd/" + std::to_string(held)}},
                  true);
  close(held);
  // The other files of proc are read: a scan begun in /proc reads them.
  EXPECT_FALSE(ReadingConsumesData("/proc/self/status"));
  EXPECT_GT(ReadFileHead("/proc/self/status", buffer, sizeof buffer), 0);
}

// tracefs's pipes hand each record to one reader only. Those of an instance
// made for the test are never opened (inotify would see it), whatever name
// leads to them; the instance's other files are read.
TEST(FileHeadTest, TracePipesAreNeverOpenedWhateverNameLeadsToThem) {
  kernelfiles::TraceInstance trace;
  if (!trace.Ready()) GTEST_SKIP() << trace.WhyNot();
  TempTree tree;
  kernelfiles::OpenWatch watch({trace.Pipe(), trace.RawPipe()});
  ASSERT_EQ(watch.WhyNot(), "");
  const int held = open(trace.Pipe().c_str(), O_PATH | O_CLOEXEC);
  ASSERT_GE(held, 0);
  ExpectLeftAlone({{"the pipe itself", trace.Pipe()},
                   {"a processor's raw pipe", trace.RawPipe()},
                   {"a link named notes", tree.Symlink(trace.Pipe(), "notes")},
                   {"a link named data.txt", tree.Symlink(trace.RawPipe(), "data.txt")},
                   {"a name in proc", "/proc/self/fd/" + std::to_string(held)}},
                  true);
  close(held);
  EXPECT_EQ(watch.Opened(), "");
  unsigned char buffer[16];
  EXPECT_FALSE(ReadingConsumesData(trace.Path("buffer_size_kb")));
  EXPECT_GT(ReadFileHead(trace.Path("buffer_size_kb"), buffer, sizeof buffer), 0);
}

// A link from an ordinary folder into /proc or /sys is not followed: the file
// there is left alone, though read by its own path (a scan begun there).
TEST(FileHeadTest, FilesOfPseudoFileSystemsBehindLinksFromElsewhereAreLeftAlone) {
  TempTree tree;
  std::vector<LeftAloneCase> cases;
  for (const char* target : {"/proc/self/status", "/proc/version", "/sys/kernel/uevent_seqnum",
                             "/sys/kernel/mm/transparent_hugepage/enabled"}) {
    if (access(target, R_OK) != 0) continue;
    unsigned char buffer[16];
    EXPECT_GT(ReadFileHead(target, buffer, sizeof buffer), 0) << target;
    const std::string name = "link" + std::to_string(cases.size()) + ".txt";
    cases.push_back({std::string("a link to ") + target, tree.Symlink(target, name)});
  }
  if (cases.empty()) GTEST_SKIP() << "neither /proc nor /sys here";
  ExpectLeftAlone(cases, false);
}

// A link flipped between a regular file and a FIFO while it is read again and
// again: the FIFO is never opened (inotify sees every open of it; taking the
// file's kind from the object itself opens nothing).
TEST(FileHeadTest, ALinkSwappedDuringTheReadNeverOpensAFifo) {
  TempTree tree;
  const std::string file = tree.WriteFile("a.txt", "plain text");
  const std::string fifo = tree.MakeFifo("pipe");
  const std::string link = tree.Symlink(file, "flip.txt");

  const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  ASSERT_GE(watch, 0);
  ASSERT_GE(inotify_add_watch(watch, fifo.c_str(), IN_OPEN), 0);

  std::atomic<bool> stop{false};
  std::thread flipper([&] {
    // rename() replaces the link at once: the path always names one of them.
    for (int i = 0; !stop; ++i) {
      const std::string from = tree.Path(i % 2 ? "spare-file" : "spare-pipe");
      symlink((i % 2 ? file : fifo).c_str(), from.c_str());
      rename(from.c_str(), link.c_str());
    }
  });
  unsigned char buffer[64];
  int read = 0, refused = 0;
  for (int i = 0; i < 40000; ++i) (ReadFileHead(link, buffer, sizeof buffer) > 0 ? read : refused)++;
  stop = true;
  flipper.join();

  char events[4096];
  const ssize_t n = ::read(watch, events, sizeof events);
  close(watch);
  EXPECT_LE(n, 0) << "the FIFO was opened";
  EXPECT_GT(read, 0);
  EXPECT_GT(refused, 0);  // the flips did come between reads
}

}  // namespace
