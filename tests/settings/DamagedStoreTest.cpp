// Settings files that are damaged or cannot be read: they read as the
// defaults, nothing crashes, and the next write leaves a good file behind.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>

#include "settings/Settings.h"
#include "tests/settings/StoreFile.h"
#include "tests/support/TempTree.h"
#include "tests/support/Unprivileged.h"

namespace fs = std::filesystem;

namespace {

using S = CSettings;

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
        // Too large to be the program's own: not read whole, and kept.
        DamageCase{"LargerThanAnyStore",
                   [](TempTree& t, const std::string&) {
                     t.WriteFile("SokuroJ.conf", kGoodText + std::string(S::kMaxFileBytes, '\n'));
                   },
                   false, S::kHowShDefault, "SokuroJ.conf.damaged"},
        DamageCase{"FolderInItsPlace",
                   [](TempTree& t, const std::string&) { t.WriteFile("SokuroJ.conf/x", "x"); },
                   false, S::kHowShDefault, "SokuroJ.conf.damaged/x"},
        DamageCase{"FolderWithAnEarlierDamagedCopy",
                   [](TempTree& t, const std::string&) {
                     t.WriteFile("SokuroJ.conf/x", "x");
                     t.WriteFile("SokuroJ.conf.damaged", "earlier");
                   },
                   false, S::kHowShDefault, "SokuroJ.conf.damaged2/x"},
        // Opening a FIFO to read it would wait for a writer for ever.
        DamageCase{"FifoInItsPlace", [](TempTree& t, const std::string&) { t.MakeFifo("SokuroJ.conf"); },
                   false, S::kHowShDefault, "SokuroJ.conf.damaged"},
        DamageCase{"LinkToADevice",
                   [](TempTree& t, const std::string&) { t.Symlink("/dev/zero", "SokuroJ.conf"); },
                   false, S::kHowShDefault, "SokuroJ.conf.damaged"},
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


// A settings folder the user cannot write to: what is there is read, a change
// stays in memory for the rest of the run, and nothing on disk changes.
struct UnwritableCase {
  const char* name;
  const char* file;  // the settings file, below the unwritable folder "conf"
  std::function<void(TempTree&)> setup;
  int edTypeRead;
};

void PrintTo(const UnwritableCase& c, std::ostream* os) { *os << c.name; }

// Every entry below `root`: its relative path, and a file's bytes.
std::string Snapshot(const std::string& root) {
  std::string listing;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    listing += fs::relative(entry.path(), root).string();
    if (entry.is_regular_file()) listing += "=" + FileBytes(entry.path().string());
    listing += "\n";
  }
  return listing;
}

class UnwritableFolder : public ::testing::TestWithParam<UnwritableCase> {};

TEST_P(UnwritableFolder, ReadsWhatIsThereAndWritesNothing) {
  const UnwritableCase& c = GetParam();
  TempTree tree;
  tree.MakeDir("conf");
  c.setup(tree);
  ASSERT_EQ(chmod(tree.Path("conf").c_str(), 0555), 0);
  const std::string before = Snapshot(tree.Root());
  const std::string path = tree.Path(c.file);

  // Bit 0: the stored value was not read; bit 1: the change was not kept in memory.
  auto readWriteSync = [&] {
    CSettings store(path);
    const int edType = store.ReadInt(S::kSettings, S::kEdType, S::kEdTypeDefault);
    store.WriteInt(S::kSettings, S::kEdType, S::kEdTypeAssociated);
    store.Sync();
    const int kept = store.ReadInt(S::kSettings, S::kEdType, S::kEdTypeDefault);
    return (edType == c.edTypeRead ? 0 : 1) | (kept == S::kEdTypeAssociated ? 0 : 2);
  };
  std::string why;
  const std::optional<int> result = RunUnprivileged(tree, readWriteSync, &why);
  if (!result) GTEST_SKIP() << why;
  EXPECT_EQ(*result, 0);
  chmod(tree.Path("conf").c_str(), 0755);
  EXPECT_EQ(Snapshot(tree.Root()), before);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UnwritableFolder,
    ::testing::Values(
        UnwritableCase{"GoodFile", "conf/SokuroJ.conf",
                       [](TempTree& t) { t.WriteFile("conf/SokuroJ.conf", kGoodText); },
                       S::kEdTypeNamed},
        UnwritableCase{"NoFile", "conf/SokuroJ.conf", [](TempTree&) {}, S::kEdTypeDefault},
        UnwritableCase{"FolderInPlaceOfTheFile", "conf/SokuroJ.conf",
                       [](TempTree& t) { t.WriteFile("conf/SokuroJ.conf/x", "x"); },
                       S::kEdTypeDefault},
        UnwritableCase{"MissingFolderBelowIt", "conf/Tarn Mill/SokuroJ.conf", [](TempTree&) {},
                       S::kEdTypeDefault}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
