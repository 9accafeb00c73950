/*
 * Checks how CScanEngine::ListFolder turns one folder into entries at the back of a CScanQueue,
 * and which folders it refuses. The queue also holds the state of a scan: the folders already
 * admitted and the kind of file system the scan began on, both forgotten by clear(). The order of
 * calls on one queue therefore matters, and a test that wants a fresh scan clears it or makes a
 * new one. The trees are real ones on disk, with sockets, links and /proc, so some tests skip
 * where the machine lacks what they need.
 */
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <optional>
#include <set>
#include <string>

#include "engine/ScanEngine.h"
#include "engine/ScanQueue.h"
#include "tests/support/TempTree.h"
#include "tests/support/Unprivileged.h"

namespace {

// Keyed by path, so the order in which the file system returns entries doesn't matter. A path
// queued twice would collapse into one here, which is why the caller compares queue.size() as
// well.
std::map<std::string, int> Listed(const CScanQueue& queue) {
  std::map<std::string, int> out;
  for (const auto& e : queue) out[e.m_strPath] = e.m_nAttributes;
  return out;
}

void MakeSocket(const std::string& path) {
  int fd = socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(fd, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  // Strictly less, because strcpy also writes the terminating zero into sun_path.
  ASSERT_LT(path.size(), sizeof addr.sun_path);
  std::strcpy(addr.sun_path, path.c_str());
  // bind creates the entry in the file system, and it stays there after the descriptor is closed.
  ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  close(fd);
}

TEST(ListFolderTest, QueuesEveryEntryButHiddenOnes) {
  TempTree tree;
  tree.WriteFile("notes.txt", "x");
  tree.WriteFile(".profile", "x");
  tree.WriteFile(".git/config", "x");
  tree.WriteFile("sub/inner.txt", "x");
  tree.MakeFifo("pipe");
  MakeSocket(tree.Path("sock"));
  tree.Symlink(tree.Path("nowhere"), "dangling");
  tree.Symlink(tree.Path("sub"), "linked-sub");
  tree.Symlink(tree.Path("notes.txt"), "linked-notes");

  CScanEngine engine;
  CScanQueue queue;
  ASSERT_EQ(engine.ListFolder(tree.Root(), queue), ListResult::kListed);
  const std::string& r = tree.Root();
  // Folders end in a slash and carry 0x10. A link is classed by its target, so linked-sub gets
  // both, while a dangling link is queued like a plain file with 0.
  std::map<std::string, int> expected = {
      {r + "notes.txt", 0},     {r + "sub/", 0x10},        {r + "pipe", 0},
      {r + "sock", 0},          {r + "dangling", 0},       {r + "linked-sub/", 0x10},
      {r + "linked-notes", 0},
  };
  EXPECT_EQ(Listed(queue), expected);
  // Only one level: nothing below sub/ yet.
  EXPECT_EQ(queue.size(), expected.size());
}

TEST(ListFolderTest, AppendsBehindWhatIsQueued) {
  TempTree tree;
  tree.WriteFile("a.txt", "x");
  CScanEngine engine;
  CScanQueue queue;
  CDirEntry first;
  first.m_strPath = "/first";
  queue.push_back(first);
  engine.ListFolder(tree.Root(), queue);
  ASSERT_EQ(queue.size(), 2u);
  EXPECT_EQ(queue.front().m_strPath, "/first");
}

TEST(ListFolderTest, MissingFolderAppendsNothing) {
  TempTree tree;
  CScanEngine engine;
  CScanQueue queue;
  EXPECT_EQ(engine.ListFolder(tree.Path("missing/"), queue), ListResult::kUnreadable);
  tree.WriteFile("file", "x");
  // A regular file named with a trailing slash can't be opened as a folder, so it ends like a
  // missing one.
  EXPECT_EQ(engine.ListFolder(tree.Path("file/"), queue), ListResult::kUnreadable);
  EXPECT_TRUE(queue.empty());
}

TEST(ListFolderTest, EachFolderIsListedOncePerScan) {
  TempTree tree;
  tree.WriteFile("a/x.txt", "x");
  tree.Symlink(tree.Path("a"), "alias");
  CScanEngine engine;
  CScanQueue queue;
  EXPECT_EQ(engine.ListFolder(tree.Path("a/"), queue), ListResult::kListed);
  // The alias has another path but leads to the same folder, so the path alone can't tell that it
  // was listed. The queue still holds just x.txt from the first call.
  EXPECT_EQ(engine.ListFolder(tree.Path("alias/"), queue), ListResult::kSkipped);
  EXPECT_EQ(queue.size(), 1u);
  queue.clear();  // a new scan
  EXPECT_EQ(engine.ListFolder(tree.Path("alias/"), queue), ListResult::kListed);
}

// A scan that begins in /proc stays there: /proc/PID/root and cwd lead to
// the whole root file system, exe and fd/N to files elsewhere.
TEST(ListFolderTest, LinksOutOfAPseudoFileSystemAreNotFollowed) {
  if (access("/proc/self/", R_OK) != 0) GTEST_SKIP() << "no /proc here";
  CScanEngine engine;
  CScanQueue queue;
  // /proc/self is itself a link; the trailing slash makes the path name the process's folder. As
  // the first folder listed on this queue, it makes /proc the place where the scan began.
  ASSERT_EQ(engine.ListFolder("/proc/self/", queue), ListResult::kListed);
  std::set<std::string> paths;
  for (const CDirEntry& e : queue) paths.insert(e.m_strPath);
  for (const char* gone : {"/proc/self/root/", "/proc/self/cwd/", "/proc/self/exe"})
    EXPECT_EQ(paths.count(gone), 0u) << gone;
  for (const char* kept : {"/proc/self/fd/", "/proc/self/status"}) EXPECT_EQ(paths.count(kept), 1u) << kept;

  // Elsewhere a link to another file system is followed as before.
  TempTree tree;
  tree.Symlink("/proc/self/status", "status-link");
  // Needed for two reasons: the next listing must count as the start of a scan outside /proc, and
  // the size check below must not see the entries of /proc/self.
  queue.clear();
  ASSERT_EQ(engine.ListFolder(tree.Root(), queue), ListResult::kListed);
  ASSERT_EQ(queue.size(), 1u);
  EXPECT_EQ(queue.front().m_strPath, tree.Path("status-link"));
}

TEST(ListFolderTest, PseudoFileSystemsAreEnteredOnlyWhereTheScanBegan) {
  if (access("/proc/self/", R_OK) != 0) GTEST_SKIP() << "no /proc here";
  TempTree tree;
  CScanEngine engine;
  CScanQueue queue;
  // Listing the temporary tree first fixes the start of the scan on an ordinary file system; that
  // is what makes /proc refused on the next line.
  ASSERT_EQ(engine.ListFolder(tree.Root(), queue), ListResult::kListed);
  EXPECT_EQ(engine.ListFolder("/proc/", queue), ListResult::kSkipped);

  queue.clear();
  ASSERT_EQ(engine.ListFolder("/proc/", queue), ListResult::kListed);
  EXPECT_EQ(engine.ListFolder("/proc/self/", queue), ListResult::kListed);
  if (access("/sys/", R_OK) == 0) {
    // Having begun in /proc opens that file system only: /sys is a different pseudo file system
    // and stays refused.
    EXPECT_EQ(engine.ListFolder("/sys/", queue), ListResult::kSkipped);
  }
}

TEST(ScanQueueTest, AdmitsByIdentityAndFileSystem) {
  CScanQueue queue;
  // The identity is a device and inode pair, and this first call also sets where the scan began.
  // Since that is ext4, the pseudo types below are refused by their type.
  EXPECT_TRUE(queue.AdmitFolder({1, 10}, "ext4"));
  EXPECT_FALSE(queue.AdmitFolder({1, 10}, "ext4"));
  EXPECT_TRUE(queue.AdmitFolder({1, 11}, "ext4"));
  EXPECT_TRUE(queue.AdmitFolder({2, 10}, "tmpfs"));  // same inode, other device
  for (const char* pseudo : {"proc", "sysfs", "devtmpfs", "devpts", "cgroup", "cgroup2",
                             "debugfs", "tracefs", "securityfs"})
    EXPECT_FALSE(queue.AdmitFolder({3, 1}, pseudo)) << pseudo;
  EXPECT_TRUE(queue.AdmitFolder({4, 1}, ""));  // unknown type: an ordinary folder
}

// Lists a folder without read permission and, as a control, a readable one.
// Exit status 0: as expected; 1: wrong; 77: the check cannot be made here.
int CheckUnreadable(const std::string& root) {
  CScanEngine engine;
  CScanQueue control;
  // The control shows that this user can reach and list the tree at all. Without it, a parent
  // folder closed to the user would make the closed folder look correctly refused. It has a queue
  // of its own so that the check below sees only what the closed folder added.
  if (engine.ListFolder(root + "open/", control) != ListResult::kListed || control.size() != 1)
    return 77;
  CScanQueue queue;
  ListResult r = engine.ListFolder(root + "closed/", queue);
  return r == ListResult::kUnreadable && queue.empty() ? 0 : 1;
}

TEST(ListFolderTest, FolderWithoutReadPermissionAppendsNothing) {
  TempTree tree;
  tree.WriteFile("open/a.txt", "x");
  tree.WriteFile("closed/b.txt", "x");
  // 0311 leaves the owner write and search permission but no read: the folder can be entered, yet
  // its names can't be listed. Root ignores these bits, hence the run as an unprivileged user.
  ASSERT_EQ(chmod(tree.Path("closed").c_str(), 0311), 0);
  std::string why;
  const std::optional<int> status =
      RunUnprivileged(tree, [&] { return CheckUnreadable(tree.Root()); }, &why);
  // No status means that the unprivileged run could not be made; 77 means that it ran but its
  // control failed. Both skip the test, so only a status of 1 or another unexpected one fails it.
  if (!status) GTEST_SKIP() << why;
  if (*status == 77) GTEST_SKIP() << "the unprivileged user cannot list " << tree.Root();
  EXPECT_EQ(*status, 0) << "a folder without read permission was listed";
}

}  // namespace
