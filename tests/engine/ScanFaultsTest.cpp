// What a real disk does to a scan under way: entries that change or vanish
// between listing and reading, entries that are not files, names and paths
// the C library and the file system make awkward, and a very large folder.
// In every case the scan goes on to its end and finds exactly what is there.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/ScanEngine.h"
#include "engine/SokuroJDoc.h"
#include "tests/engine/Pumping.h"
#include "tests/engine/RecordingView.h"
#include "tests/support/TempTree.h"
#include "tests/support/Unprivileged.h"

namespace {

namespace fs = std::filesystem;

const std::string kSjis4 = "\x93\xfa\x96\x7b\x8c\xea\x82\xc5";  // 日本語で
const std::string kJis2 = "\x1b$BF|K\\\x1b(B";                   // 日本

constexpr int kSjis = CResultRecord::kKindShiftJis;
constexpr int kJis = CResultRecord::kKindJis;

using Findings = std::vector<std::pair<std::string, int>>;

// Each finding's file and kind, sorted.
Findings FindingsOf(const CSokuroJDoc& doc) {
  Findings out;
  for (const CResultRecord& r : doc.m_scanResults) out.emplace_back(r.m_strFile, r.m_nKind);
  std::sort(out.begin(), out.end());
  return out;
}

TEST(ScanFaultsTest, FilesDeletedOrTruncatedAfterListingAreReadAsTheyAreNow) {
  TempTree tree;
  tree.WriteFile("a.txt", kSjis4);
  tree.WriteFile("deleted.txt", kSjis4);
  tree.WriteFile("emptied.txt", kSjis4);
  tree.WriteFile("shortened.txt", kSjis4 + "\n" + kJis2);
  tree.WriteFile("replaced.txt", kSjis4);
  CScanEngine engine;
  CSokuroJDoc doc(engine);
  RecordingView view;
  doc.AddView(&view);
  doc.StartScan(tree.Root(), nullptr);
  ASSERT_EQ(doc.m_scanQueue.size(), 5u);

  ASSERT_EQ(unlink(tree.Path("deleted.txt").c_str()), 0);
  ASSERT_EQ(truncate(tree.Path("emptied.txt").c_str(), 0), 0);
  ASSERT_EQ(truncate(tree.Path("shortened.txt").c_str(), static_cast<off_t>(kSjis4.size())), 0);
  ASSERT_EQ(unlink(tree.Path("replaced.txt").c_str()), 0);
  tree.MakeDir("replaced.txt");  // a folder now stands where the file was

  EXPECT_EQ(PumpToEnd(engine), 5);
  EXPECT_EQ(view.Count(CSokuroJDoc::kHintFileScanned), 5);
  EXPECT_EQ(FindingsOf(doc), (Findings{{tree.Path("a.txt"), kSjis},
                                       {tree.Path("shortened.txt"), kSjis}}));
}

TEST(ScanFaultsTest, FolderRemovedWhileQueuedIsPassedOver) {
  TempTree tree;
  tree.WriteFile("a.txt", kSjis4);
  tree.WriteFile("gone/b.txt", kSjis4);
  tree.WriteFile("gone/deeper/c.txt", kSjis4);
  tree.WriteFile("kept/d.txt", kJis2);
  tree.WriteFile("emptied/e.txt", kSjis4);
  TracingEngine engine;
  CSokuroJDoc doc(engine);
  doc.m_bSubfolders = 1;
  doc.StartScan(tree.Root(), nullptr);
  fs::remove_all(tree.Path("gone"));
  fs::remove(tree.Path("emptied/e.txt"));

  EXPECT_LT(PumpToEnd(engine), 100);
  EXPECT_TRUE(doc.m_scanQueue.empty());
  EXPECT_EQ(FindingsOf(doc), (Findings{{tree.Path("a.txt"), kSjis},
                                       {tree.Path("kept/d.txt"), kJis}}));
  for (const std::string& path : engine.examined)
    EXPECT_EQ(path.find("/gone/"), std::string::npos) << path;
}

TEST(ScanFaultsTest, FileWithoutReadPermissionIsPassedOver) {
  TempTree tree;
  tree.WriteFile("closed.txt", kSjis4);
  tree.WriteFile("open.txt", kSjis4);
  ASSERT_EQ(chmod(tree.Path("closed.txt").c_str(), 0), 0);
  // 0: as expected; 1: the closed file gave a finding; 2: the open one gave none.
  auto scan = [&] {
    CScanEngine engine;
    CSokuroJDoc doc(engine);
    doc.StartScan(tree.Root(), nullptr);
    PumpToEnd(engine);
    const Findings found = FindingsOf(doc);
    int status = 0;
    for (const auto& [file, kind] : found) status |= file == tree.Path("closed.txt") ? 1 : 0;
    if (found != Findings{{tree.Path("open.txt"), kSjis}}) status |= 2;
    return status;
  };
  std::string why;
  const std::optional<int> status = RunUnprivileged(tree, scan, &why);
  if (!status) GTEST_SKIP() << why;
  EXPECT_EQ(*status, 0);
}

TEST(ScanFaultsTest, DevicesBehindLinksAreNeverRead) {
  TempTree tree;
  // Creating device nodes may be refused; links to the system's own will do.
  // /dev/zero and /dev/urandom never end, and a terminal would wait for input.
  for (const char* device : {"/dev/null", "/dev/zero", "/dev/urandom", "/dev/tty"})
    tree.Symlink(device, std::string(device + 5) + ".txt");
  tree.Symlink("/dev", "dev.txt");
  tree.WriteFile("a.txt", kSjis4);
  TracingEngine engine;
  CSokuroJDoc doc(engine);
  doc.StartScan(tree.Root(), nullptr);
  EXPECT_EQ(PumpToEnd(engine), 6);
  EXPECT_EQ(engine.examined.size(), 5u);  // the files; the link to /dev lists as a folder
  EXPECT_EQ(FindingsOf(doc), (Findings{{tree.Path("a.txt"), kSjis}}));
}

TEST(ScanFaultsTest, NameThatIsNotUtf8IsFoundUnderItsOwnBytes) {
  TempTree tree;
  const std::string name = "\x93\xfa\x96\x7b\xff.txt";  // Shift-JIS bytes and a stray 0xFF
  tree.WriteFile(name, kSjis4);
  tree.WriteFile("sub\xe3\x81/b.txt", kJis2);  // a folder whose name is cut UTF-8
  CScanEngine engine;
  CSokuroJDoc doc(engine);
  doc.m_bSubfolders = 1;
  doc.StartScan(tree.Root(), nullptr);
  PumpToEnd(engine);
  EXPECT_EQ(FindingsOf(doc), (Findings{{tree.Path("sub\xe3\x81/b.txt"), kJis},
                                       {tree.Path(name), kSjis}}));
}

// A chain of folders whose full path grows past PATH_MAX, made relative to an
// open folder (a path that long cannot be used in one call).
TEST(ScanFaultsTest, PathsLongerThanPathMaxEndTheDescentThere) {
  TempTree tree;
  const std::string level(200, 'd');
  int fd = open(tree.Root().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  std::string path = tree.Root();
  std::string deepestNamed;  // the deepest file a path can still name
  std::size_t named = 0;
  while (path.size() <= PATH_MAX + 2 * level.size()) {
    ASSERT_EQ(mkdirat(fd, level.c_str(), 0700), 0);
    int next = openat(fd, level.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    close(fd);
    ASSERT_GE(next, 0);
    fd = next;
    path += level + "/";
    // A file on every level: those the C library can still name are found.
    int file = openat(fd, "x.txt", O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(file, 0);
    ASSERT_EQ(write(file, kSjis4.data(), kSjis4.size()), static_cast<ssize_t>(kSjis4.size()));
    close(file);
    if (path.size() + 5 < PATH_MAX) {
      deepestNamed = path + "x.txt";
      ++named;
    }
  }
  close(fd);
  ASSERT_GT(named, 1u);

  CScanEngine engine;
  CSokuroJDoc doc(engine);
  doc.m_bSubfolders = 1;
  doc.StartScan(tree.Root(), nullptr);
  EXPECT_LT(PumpToEnd(engine), 200);
  EXPECT_TRUE(doc.m_scanQueue.empty());
  const Findings found = FindingsOf(doc);
  EXPECT_EQ(found.size(), named);
  std::size_t longest = 0;
  for (const auto& [file, kind] : found) {
    EXPECT_EQ(access(file.c_str(), R_OK), 0) << "a finding names a file that is not there";
    longest = std::max(longest, file.size());
  }
  EXPECT_EQ(longest, deepestNamed.size());
}

TEST(ScanFaultsTest, FolderOf200000EntriesIsScannedToTheEnd) {
  TempTree tree;
  constexpr int kEntries = 200000;
  int dir = open(tree.Root().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(dir, 0);
  for (int i = 0; i < kEntries - 2; ++i) {
    const std::string name = "f" + std::to_string(i) + ".txt";
    int fd = openat(dir, name.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0) << name;
    close(fd);
  }
  close(dir);
  tree.WriteFile("sjis.txt", kSjis4);
  tree.WriteFile("jis.txt", kJis2);

  CScanEngine engine;
  CSokuroJDoc doc(engine);
  doc.StartScan(tree.Root(), nullptr);
  ASSERT_EQ(doc.m_scanQueue.size(), static_cast<std::size_t>(kEntries));
  EXPECT_EQ(PumpToEnd(engine, kEntries + 1), kEntries);
  EXPECT_EQ(FindingsOf(doc), (Findings{{tree.Path("jis.txt"), kJis},
                                       {tree.Path("sjis.txt"), kSjis}}));
}

}  // namespace
