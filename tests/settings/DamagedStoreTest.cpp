// Settings files that are damaged or cannot be read: they read as the
// defaults, nothing crashes, and the next write leaves a good file behind.
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>

#include "settings/Settings.h"
#include "tests/settings/StoreFile.h"
#include "tests/support/TempTree.h"

namespace fs = std::filesystem;

namespace {

using S = CSettings;

// Permissions do not hold back root. When the tests run as root, `body` runs
// in a child process that gives the tree to the user "nobody" and becomes that
// user. Returns what `body` returns, or nullopt with `why` set when no
// unprivileged user can be had.
std::optional<int> RunUnprivileged(const TempTree& tree, const std::function<int()>& body,
                                   std::string* why) {
  if (geteuid() != 0) return body();
  constexpr uid_t kNobody = 65534;
  constexpr int kCannotSwitch = 90, kCannotReachTree = 91;
  const pid_t pid = fork();
  if (pid < 0) {
    *why = "fork failed";
    return std::nullopt;
  }
  if (pid == 0) {
    std::error_code ec;
    lchown(tree.Root().c_str(), kNobody, kNobody);
    for (const auto& entry : fs::recursive_directory_iterator(tree.Root(), ec))
      lchown(entry.path().c_str(), kNobody, kNobody);
    if (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0)
      _exit(kCannotSwitch);
    if (access(tree.Root().c_str(), W_OK | X_OK) != 0) _exit(kCannotReachTree);
    _exit(body());
  }
  int status = 0;
  if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) {
    *why = "the unprivileged child did not end normally";
    return std::nullopt;
  }
  if (WEXITSTATUS(status) == kCannotSwitch) {
    *why = "running as root and cannot switch to an unprivileged user";
    return std::nullopt;
  }
  if (WEXITSTATUS(status) == kCannotReachTree) {
    *why = "an unprivileged user cannot reach the temporary folder " + tree.Root();
    return std::nullopt;
  }
  return WEXITSTATUS(status);
}

struct DamageCase {
  const char* name;
  std::function<void(TempTree&, const std::string& path)> damage;
  bool unprivileged;      // run as a user that permissions apply to
  int howShAfterRepair;   // what the intact part of the file still holds
  const char* keptAside;  // the name the damaged file is moved to; "" when rewritten in place
};

void PrintTo(const DamageCase& c, std::ostream* os) { *os << c.name; }

const std::string kGoodText = "[Settings]\nEdType=1019\nHowSh=1027\n";

std::string Garbage() {
  std::string bytes;
  for (int round = 0; round < 3; ++round)
    for (int b = 255; b >= 0; --b) bytes += static_cast<char>(b);
  return bytes;
}

void WriteWithMode(TempTree& tree, const std::string& path, mode_t mode) {
  tree.WriteFile(fs::path(path).filename().string(), kGoodText);
  chmod(path.c_str(), mode);
}

class DamagedFile : public ::testing::TestWithParam<DamageCase> {
 protected:
  TempTree tree;
  const std::string path = tree.Path("SokuroJ.conf");
};

TEST_P(DamagedFile, ReadsAsTheDefaultsAndTheNextWriteRepairsIt) {
  const DamageCase& c = GetParam();
  c.damage(tree, path);

  // Returns 0 when EdType read as its default; writes EdType either way.
  auto readThenWrite = [this] {
    CSettings store(path);
    const int edType = store.ReadInt(S::kSettings, S::kEdType, S::kEdTypeDefault);
    store.WriteInt(S::kSettings, S::kEdType, S::kEdTypeAssociated);
    return edType == S::kEdTypeDefault ? 0 : 1;
  };
  std::string why;
  const std::optional<int> readDefault =
      c.unprivileged ? RunUnprivileged(tree, readThenWrite, &why) : readThenWrite();
  if (!readDefault) GTEST_SKIP() << why;
  EXPECT_EQ(*readDefault, 0) << "EdType did not read as its default";

  EXPECT_TRUE(fs::is_regular_file(path));
  EXPECT_NE(FileBytes(path).find("EdType=1018\n"), std::string::npos) << FileBytes(path);
  ForgetParsedCopy(path);
  CSettings reopened(path);
  EXPECT_EQ(reopened.ReadInt(S::kSettings, S::kEdType, -1), S::kEdTypeAssociated);
  EXPECT_EQ(reopened.ReadInt(S::kSettings, S::kHowSh, S::kHowShDefault), c.howShAfterRepair);

  if (*c.keptAside) {
    EXPECT_TRUE(fs::exists(tree.Path(c.keptAside))) << c.keptAside;
  } else {
    for (const auto& entry : fs::directory_iterator(tree.Root()))
      EXPECT_EQ(entry.path().filename(), "SokuroJ.conf") << "nothing else is left behind";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DamagedFile,
    ::testing::Values(
        DamageCase{"BinaryGarbage",
                   [](TempTree& t, const std::string&) { t.WriteFile("SokuroJ.conf", Garbage()); },
                   false, S::kHowShDefault, ""},
        DamageCase{"TruncatedLine",
                   [](TempTree& t, const std::string&) {
                     t.WriteFile("SokuroJ.conf", "[Settings]\nHowSh=1027\nEdTy");
                   },
                   false, S::kHowShInclude, ""},
        DamageCase{"FolderInItsPlace",
                   [](TempTree& t, const std::string&) { t.WriteFile("SokuroJ.conf/x", "x"); },
                   false, S::kHowShDefault, "SokuroJ.conf.damaged/x"},
        DamageCase{"FolderWithAnEarlierDamagedCopy",
                   [](TempTree& t, const std::string&) {
                     t.WriteFile("SokuroJ.conf/x", "x");
                     t.WriteFile("SokuroJ.conf.damaged", "earlier");
                   },
                   false, S::kHowShDefault, "SokuroJ.conf.damaged2/x"},
        DamageCase{"WriteOnlyFile",
                   [](TempTree& t, const std::string& p) { WriteWithMode(t, p, 0200); }, true,
                   S::kHowShDefault, "SokuroJ.conf.damaged"},
        DamageCase{"NoPermissions",
                   [](TempTree& t, const std::string& p) { WriteWithMode(t, p, 0); }, true,
                   S::kHowShDefault, "SokuroJ.conf.damaged"}),
    [](const auto& info) { return std::string(info.param.name); });

// A read-only file is the user's choice, not damage: it is read and left as it is.
TEST(ReadOnlyFile, IsReadAndNotReplaced) {
  TempTree tree;
  const std::string path = tree.Path("SokuroJ.conf");
  WriteWithMode(tree, path, 0400);
  auto readThenWrite = [&path] {
    CSettings store(path);
    const int edType = store.ReadInt(S::kSettings, S::kEdType, S::kEdTypeDefault);
    store.WriteInt(S::kSettings, S::kEdType, S::kEdTypeAssociated);
    return edType == S::kEdTypeNamed ? 0 : 1;
  };
  std::string why;
  const std::optional<int> readStored = RunUnprivileged(tree, readThenWrite, &why);
  if (!readStored) GTEST_SKIP() << why;
  EXPECT_EQ(*readStored, 0) << "EdType did not read as stored";
  EXPECT_EQ(FileBytes(path), kGoodText);
  EXPECT_FALSE(fs::exists(path + ".damaged"));
}

}  // namespace
