// Reading a file's first bytes: regular files only, whatever a link points to
// at the moment it is read.
#include <gtest/gtest.h>
#include <stdio.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <thread>

#include "platform/FileHead.h"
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

// Reading the kernel's message log takes the messages away from the system
// log: a scan never reads it. A file of that name elsewhere is just a file.
TEST(FileHeadTest, FilesWhoseReadingChangesStateAreNeverRead) {
  TempTree tree;
  const std::string plain = tree.WriteFile("kmsg", "not the log");
  unsigned char buffer[16];
  EXPECT_FALSE(ReadingConsumesData(plain));
  EXPECT_EQ(ReadFileHead(plain, buffer, sizeof buffer), 11);
  if (access("/proc/kmsg", F_OK) != 0) GTEST_SKIP() << "no /proc/kmsg here";
  EXPECT_TRUE(ReadingConsumesData("/proc/kmsg"));
  EXPECT_EQ(ReadFileHead("/proc/kmsg", buffer, sizeof buffer), -1);
  EXPECT_FALSE(ReadingConsumesData("/proc/self/status"));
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
