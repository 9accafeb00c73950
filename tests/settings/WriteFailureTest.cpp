// Writes that fail, as on a full disk: the settings file stays as it was,
// byte for byte, nothing is left beside it, the change is still read back
// from memory, and a later write that succeeds stores it.
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "settings/AtomicFile.h"
#include "settings/Settings.h"
#include "tests/settings/StoreFile.h"
#include "tests/support/TempTree.h"

namespace fs = std::filesystem;

namespace {

using S = CSettings;
using Calls = atomic_file::SystemCalls;

const std::string kOldText = "[Settings]\nEdType=1019\nHowSh=1027\n";

// The names in `folder`, sorted and joined with spaces.
std::string Listing(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  std::string joined;
  for (const std::string& name : names) joined += (joined.empty() ? "" : " ") + name;
  return joined;
}

// Replaces entries of the store's system calls for the life of the object.
class Injected {
 public:
  explicit Injected(void (*inject)(Calls&)) { inject(atomic_file::Calls()); }
  ~Injected() { atomic_file::Calls() = atomic_file::RealCalls(); }
  Injected(const Injected&) = delete;
  Injected& operator=(const Injected&) = delete;
};

// Calls to write() so far, for injections that fail part way.
int g_writes = 0;

ssize_t FailWith(int error) {
  errno = error;
  return -1;
}

// --- One step of the write fails ---------------------------------------------

struct StepCase {
  const char* name;
  void (*inject)(Calls&);
};

void PrintTo(const StepCase& c, std::ostream* os) { *os << c.name; }

class FailedStep : public ::testing::TestWithParam<StepCase> {
 protected:
  void SetUp() override { g_writes = 0; }
  TempTree tree;
  const std::string path = tree.WriteFile("SokuroJ.conf", kOldText);
};

TEST_P(FailedStep, LeavesTheOldFileAndKeepsTheChange) {
  CSettings store(path);
  store.WriteInt(S::kSettings, S::kEdType, S::kEdTypeAssociated);
  {
    const Injected failing(GetParam().inject);
    store.Sync();
  }
  EXPECT_EQ(FileBytes(path), kOldText);
  EXPECT_EQ(Listing(tree.Root()), "SokuroJ.conf") << "a temporary or lock file was left behind";
  EXPECT_EQ(store.ReadInt(S::kSettings, S::kEdType, -1), S::kEdTypeAssociated);
  EXPECT_EQ(CSettings(path).ReadInt(S::kSettings, S::kEdType, -1), S::kEdTypeNamed)
      << "another reader sees the file as it was";

  store.Sync();  // the disk has room again
  EXPECT_EQ(Listing(tree.Root()), "SokuroJ.conf");
  const CSettings reopened(path);
  EXPECT_EQ(reopened.ReadInt(S::kSettings, S::kEdType, -1), S::kEdTypeAssociated);
  EXPECT_EQ(reopened.ReadInt(S::kSettings, S::kHowSh, -1), S::kHowShInclude);
}

INSTANTIATE_TEST_SUITE_P(
    Steps, FailedStep,
    ::testing::Values(
        StepCase{"OpenFails",
                 [](Calls& c) { c.open = [](const char*, int, mode_t) { return int(FailWith(ENOSPC)); }; }},
        // Every name taken (left by earlier runs): gives up rather than trying for ever.
        StepCase{"EveryTemporaryNameTaken",
                 [](Calls& c) { c.open = [](const char*, int, mode_t) { return int(FailWith(EEXIST)); }; }},
        StepCase{"FirstWriteFails",
                 [](Calls& c) {
                   c.write = [](int, const void*, std::size_t) { return FailWith(ENOSPC); };
                 }},
        // What a full disk does: part of the text is written, then no more.
        StepCase{"WriteFailsPartWay",
                 [](Calls& c) {
                   c.write = [](int fd, const void* data, std::size_t size) {
                     return g_writes++ == 0 ? ::write(fd, data, std::min<std::size_t>(size, 10))
                                            : FailWith(ENOSPC);
                   };
                 }},
        // Neither progress nor an error: gives up rather than trying for ever.
        StepCase{"WriteMakesNoProgress",
                 [](Calls& c) { c.write = [](int, const void*, std::size_t) -> ssize_t { return 0; }; }},
        StepCase{"FsyncFails", [](Calls& c) { c.fsync = [](int) { return int(FailWith(EIO)); }; }},
        // As on NFS or with a quota: the error shows only when the file is closed.
        StepCase{"CloseFails",
                 [](Calls& c) {
                   c.close = [](int fd) {
                     ::close(fd);
                     return int(FailWith(EDQUOT));
                   };
                 }},
        StepCase{"RenameFails",
                 [](Calls& c) {
                   c.rename = [](const char*, const char*, unsigned) { return int(FailWith(ENOSPC)); };
                 }}),
    [](const auto& info) { return std::string(info.param.name); });

// Interrupted and partial writes are resumed, not taken for failures.
TEST(AtomicFile, ResumesInterruptedAndPartialWrites) {
  auto writeOnce = [](const std::string& path) {
    CSettings store(path);
    store.WriteString(S::kRecentFileList, "File1", "/home/u/a.txt");
  };
  TempTree tree;
  const std::string path = tree.WriteFile("SokuroJ.conf", kOldText);
  const std::string plain = tree.WriteFile("plain.conf", kOldText);
  writeOnce(plain);
  g_writes = 0;
  {
    const Injected slow([](Calls& c) {
      c.write = [](int fd, const void* data, std::size_t size) {
        return g_writes++ % 2 == 0 ? FailWith(EINTR) : ::write(fd, data, std::min<std::size_t>(size, 3));
      };
    });
    writeOnce(path);
  }
  EXPECT_GT(g_writes, 20);
  EXPECT_NE(FileBytes(plain), kOldText);
  EXPECT_EQ(FileBytes(path), FileBytes(plain));
}

// The new file keeps the old one's permissions, and a link stays a link.
TEST(AtomicFile, KeepsTheModeAndWritesThroughALink) {
  TempTree tree;
  const std::string real = tree.WriteFile("dotfiles/SokuroJ.conf", kOldText);
  ASSERT_EQ(chmod(real.c_str(), 0664), 0);  // more than the usual umask lets a new file have
  const std::string path = tree.Symlink("dotfiles/SokuroJ.conf", "SokuroJ.conf");
  ASSERT_TRUE(atomic_file::ReplaceFile(path, "new"));
  EXPECT_TRUE(fs::is_symlink(path));
  EXPECT_EQ(FileBytes(real), "new");
  struct stat st;
  ASSERT_EQ(stat(real.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0664u);
  EXPECT_EQ(Listing(tree.Path("dotfiles")), "SokuroJ.conf");
}

// --- Moving a damaged store aside fails -------------------------------------

// A store too large to read, which the first write moves aside.
class DamagedStore : public ::testing::Test {
 protected:
  TempTree tree;
  const std::string damaged = kOldText + std::string(S::kMaxFileBytes, '\n');
  const std::string path = tree.WriteFile("SokuroJ.conf", damaged);
};

TEST_F(DamagedStore, StaysInPlaceUntilItCanBeMoved) {
  CSettings store(path);
  {
    // The move fails (a full folder cannot grow); the write itself would not.
    const Injected failing([](Calls& c) {
      c.rename = [](const char* from, const char* to, unsigned flags) {
        return flags != 0 ? int(FailWith(ENOSPC)) : atomic_file::RealCalls().rename(from, to, 0);
      };
    });
    store.WriteInt(S::kSettings, S::kEdType, S::kEdTypeAssociated);
    store.Sync();
  }
  EXPECT_TRUE(FileBytes(path) == damaged) << "the damaged store was written over";
  EXPECT_EQ(Listing(tree.Root()), "SokuroJ.conf");
  EXPECT_EQ(store.ReadInt(S::kSettings, S::kEdType, -1), S::kEdTypeAssociated);

  store.Sync();
  EXPECT_EQ(Listing(tree.Root()), "SokuroJ.conf SokuroJ.conf.damaged");
  EXPECT_TRUE(FileBytes(path + ".damaged") == damaged);
  EXPECT_EQ(CSettings(path).ReadInt(S::kSettings, S::kEdType, -1), S::kEdTypeAssociated);
}

// Where a rename cannot refuse to replace, the move still takes a free name.
TEST_F(DamagedStore, NeverTakesTheNameOfAnEarlierCopy) {
  tree.WriteFile("SokuroJ.conf.damaged", "earlier");
  {
    const Injected noNoReplace([](Calls& c) {
      c.rename = [](const char* from, const char* to, unsigned flags) {
        return flags != 0 ? int(FailWith(EINVAL)) : atomic_file::RealCalls().rename(from, to, 0);
      };
    });
    CSettings store(path);
    store.WriteInt(S::kSettings, S::kEdType, S::kEdTypeAssociated);
  }
  EXPECT_EQ(FileBytes(path + ".damaged"), "earlier");
  EXPECT_TRUE(FileBytes(path + ".damaged2") == damaged);
  EXPECT_EQ(CSettings(path).ReadInt(S::kSettings, S::kEdType, -1), S::kEdTypeAssociated);
}

// --- A real file system that is full or read-only ----------------------------

struct MountCase {
  const char* name;
  // Makes the mounted folder `dir` unwritable, and writable again.
  void (*spoil)(const std::string& dir);
  void (*mend)(const std::string& dir);
  const char* listing;  // what the folder holds while it is spoiled
};

void PrintTo(const MountCase& c, std::ostream* os) { *os << c.name; }

// A 16 KiB tmpfs, mounted in a mount namespace of the test's own when it can
// have one, so that nothing outside sees it.
class SmallFileSystem : public ::testing::TestWithParam<MountCase> {
 protected:
  void SetUp() override {
    if (unshare(CLONE_NEWNS) == 0) mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr);
    if (mount("tmpfs", dir.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "size=16k") != 0)
      GTEST_SKIP() << "cannot mount a tmpfs here (" << std::strerror(errno)
                   << "); only root can";
    mounted = true;
  }
  void TearDown() override {
    if (mounted) umount2(dir.c_str(), MNT_DETACH);
  }
  TempTree tree;
  const std::string dir = tree.MakeDir("home");
  const std::string path = dir + "/SokuroJ.conf";
  bool mounted = false;
};

TEST_P(SmallFileSystem, LeavesTheOldFileAndKeepsTheChange) {
  const MountCase& c = GetParam();
  {
    CSettings store(path);
    store.WriteInt(S::kSettings, S::kEdType, S::kEdTypeNamed);
    store.WriteInt(S::kSettings, S::kHowSh, S::kHowShInclude);
  }
  const std::string before = FileBytes(path);
  ASSERT_EQ(before, kOldText);
  ASSERT_NO_FATAL_FAILURE(c.spoil(dir));

  {  // the program closes after a change: the store writes as it is destroyed
    CSettings store(path);
    store.WriteInt(S::kSettings, S::kEdType, S::kEdTypeAssociated);
  }
  EXPECT_EQ(FileBytes(path), before);
  EXPECT_EQ(Listing(dir), c.listing);

  CSettings store(path);
  store.WriteInt(S::kSettings, S::kEdType, S::kEdTypeAssociated);
  store.Sync();
  EXPECT_EQ(FileBytes(path), before);
  EXPECT_EQ(Listing(dir), c.listing);
  EXPECT_EQ(store.ReadInt(S::kSettings, S::kEdType, -1), S::kEdTypeAssociated);

  ASSERT_NO_FATAL_FAILURE(c.mend(dir));
  store.Sync();
  EXPECT_EQ(Listing(dir), "SokuroJ.conf");
  EXPECT_EQ(CSettings(path).ReadInt(S::kSettings, S::kEdType, -1), S::kEdTypeAssociated);
  EXPECT_EQ(CSettings(path).ReadInt(S::kSettings, S::kHowSh, -1), S::kHowShInclude);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SmallFileSystem,
    ::testing::Values(
        // A big file takes every block left; the write meets a real ENOSPC.
        MountCase{"Full",
                  [](const std::string& dir) {
                    const std::string filler = dir + "/filler";
                    const int fd = ::open(filler.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
                    ASSERT_GE(fd, 0);
                    const std::string block(4096, 'x');
                    while (::write(fd, block.data(), block.size()) > 0) {
                    }
                    EXPECT_EQ(errno, ENOSPC);
                    ::close(fd);
                  },
                  [](const std::string& dir) { ASSERT_EQ(unlink((dir + "/filler").c_str()), 0); },
                  "SokuroJ.conf filler"},
        // Read-only for root too, unlike a folder without write permission.
        MountCase{"ReadOnly",
                  [](const std::string& dir) {
                    ASSERT_EQ(mount(nullptr, dir.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr), 0);
                  },
                  [](const std::string& dir) {
                    ASSERT_EQ(mount(nullptr, dir.c_str(), nullptr, MS_REMOUNT, "size=16k"), 0);
                  },
                  "SokuroJ.conf"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
