// sokuro-scan takes the extension lists and the filter mode from the desktop
// program's settings in its HOME, and never writes them.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <nlohmann/json.hpp>
#include <utility>

#include "settings/Settings.h"
#include "tests/cli/ScanFixture.h"
#include "tests/cli/ScanProcess.h"

namespace fs = std::filesystem;

namespace {

using S = CSettings;

// The files with findings, relative to the tree's root, sorted.
std::vector<std::string> FilesWithFindings(const std::string& jsonl, const TempTree& tree) {
  std::vector<std::string> files;
  std::size_t start = 0;
  for (std::size_t end; (end = jsonl.find('\n', start)) != std::string::npos; start = end + 1) {
    std::string file = nlohmann::json::parse(jsonl.substr(start, end - start))["file"];
    files.push_back(file.substr(tree.Root().size()));
  }
  std::sort(files.begin(), files.end());
  return files;
}

struct StoreCase {
  const char* name;
  std::vector<std::pair<std::string, std::string>> strings;  // in "Settings"
  int howSh;                        // 0: not stored
  int skipBinary;                   // "SkipBinary" in "Option"; -1: not stored
  std::vector<std::string> option;  // before the folder
  std::vector<std::string> files;   // expected, see BuildGoldenTree
};

void PrintTo(const StoreCase& c, std::ostream* os) { *os << c.name; }

class StoredFilter : public ::testing::TestWithParam<StoreCase> {};

TEST_P(StoredFilter, DecidesWhichFilesAreRead) {
  const StoreCase& c = GetParam();
  TempTree tree, home;
  BuildGoldenTree(tree);
  // A program holding a UTF-16LE string, 日本語で.
  tree.WriteFile("sub/prog", "\x7F" "ELF\x02\x01\x01" + std::string(9, '\0') +
                                 std::string("\x03\0\x3E\0\x01\0\0\0", 8) + std::string(40, '\0') +
                                 std::string("\xe5\x65\x2c\x67\x9e\x8a\x67\x30\0\0", 10));
  {
    CSettings store(SettingsFileIn(home.Root()));
    for (const auto& [name, value] : c.strings) store.WriteString(S::kSettings, name, value);
    if (c.howSh) store.WriteInt(S::kSettings, S::kHowSh, c.howSh);
    if (c.skipBinary >= 0) store.WriteInt(S::kOption, S::kSkipBinary, c.skipBinary);
    store.WriteInt(S::kSettings, S::kEdType, S::kEdTypeNamed);
  }
  std::vector<std::string> args = c.option;
  args.insert(args.end(), {"-r", "--format", "jsonl", tree.Root()});
  ScanRunOptions options;
  options.home = home.Root();

  ScanRun run = RunScan(args, options);
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(FilesWithFindings(run.out, tree), c.files);
}

const std::vector<std::string> kAll{"a.txt", "sub/b.txt", "sub/deeper/c.dat"};
const std::vector<std::string> kTxt{"a.txt", "sub/b.txt"};
const std::vector<std::string> kDat{"sub/deeper/c.dat"};
const std::vector<std::string> kAllAndProgram{"a.txt", "sub/b.txt", "sub/deeper/c.dat", "sub/prog"};

INSTANTIATE_TEST_SUITE_P(
    Cases, StoredFilter,
    ::testing::Values(
        StoreCase{"NoListsStored", {}, 0, -1, {}, kAll},
        StoreCase{"ExclusionList", {{"nList5", "DAT"}}, 0, -1, {}, kTxt},
        StoreCase{"InclusionList", {{"yList0", "DAT"}}, S::kHowShInclude, -1, {}, kDat},
        // All lists empty: the built-in inclusion list ([NULL], LOG, TXT) applies.
        StoreCase{"EmptyListsInclusionMode", {{"nList0", ""}}, S::kHowShInclude, -1, {}, kTxt},
        // A stored list makes the stored (empty) inclusion list apply.
        StoreCase{"OnlyThirdListInclusionMode", {{"rList0", "DAT"}}, S::kHowShInclude, -1, {}, {}},
        StoreCase{"DefaultsOptionIgnoresTheStore", {{"yList0", "DAT"}}, S::kHowShInclude, -1,
                  {"--defaults"}, kAll},
        // Binary formats: left out unless the stored option is off or --binary is given.
        StoreCase{"BinaryLeftOutWhenStoredOn", {}, 0, 1, {}, kAll},
        StoreCase{"BinaryReadWhenStoredOff", {}, 0, 0, {}, kAllAndProgram},
        StoreCase{"BinaryOptionReadsThem", {}, 0, 1, {"--binary"}, kAllAndProgram},
        StoreCase{"DefaultsLeaveThemOut", {}, 0, 0, {"--defaults"}, kAll},
        StoreCase{"DefaultsWithBinaryOption", {}, 0, -1, {"--defaults", "--binary"},
                  kAllAndProgram}),
    [](const auto& info) { return std::string(info.param.name); });

// Everything under `folder`: each entry's relative path, kind, bytes and time stamp.
std::string Snapshot(const std::string& folder) {
  std::vector<std::string> entries;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    struct stat st;
    lstat(entry.path().c_str(), &st);
    std::string line = entry.path().string().substr(folder.size()) + " mode " +
                       std::to_string(st.st_mode) + " mtime " + std::to_string(st.st_mtim.tv_sec) +
                       "." + std::to_string(st.st_mtim.tv_nsec);
    if (entry.is_regular_file()) {
      std::ifstream in(entry.path(), std::ios::binary);
      line += " bytes " + std::string(std::istreambuf_iterator<char>(in), {});
    }
    entries.push_back(line);
  }
  std::sort(entries.begin(), entries.end());
  std::string text;
  for (const std::string& e : entries) text += e + "\n";
  return text;
}

struct UntouchedCase {
  const char* name;
  std::function<void(TempTree& home)> make;
};

void PrintTo(const UntouchedCase& c, std::ostream* os) { *os << c.name; }

class SettingsUntouched : public ::testing::TestWithParam<UntouchedCase> {};

TEST_P(SettingsUntouched, ByAScan) {
  TempTree tree, home;
  BuildGoldenTree(tree);
  GetParam().make(home);
  const std::string before = Snapshot(home.Root());
  ScanRunOptions options;
  options.home = home.Root();

  ScanRun run = RunScan({"-r", tree.Root()}, options);
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(Snapshot(home.Root()), before);
}

const std::string kConf = SettingsFileIn("");  // relative to HOME

INSTANTIATE_TEST_SUITE_P(
    Cases, SettingsUntouched,
    ::testing::Values(
        UntouchedCase{"NoSettings", [](TempTree&) {}},
        // Read as no settings at all, without waiting for a writer.
        UntouchedCase{"FifoInItsPlace", [](TempTree& h) { h.MakeFifo(kConf); }},
        UntouchedCase{"StoredLists",
                      [](TempTree& h) {
                        h.WriteFile(kConf, "[Settings]\nnList0=TXT\nHowSh=1026\n");
                      }},
        // The desktop program would write its default lists here.
        UntouchedCase{"EmptyLists",
                      [](TempTree& h) { h.WriteFile(kConf, "[Settings]\nHowSh=1027\n"); }},
        UntouchedCase{"Garbage",
                      [](TempTree& h) {
                        h.WriteFile(kConf, std::string("\xff\x00[\x01=\n\xfe", 7));
                      }},
        UntouchedCase{"FolderInItsPlace", [](TempTree& h) { h.WriteFile(kConf + "/x", "x"); }}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
