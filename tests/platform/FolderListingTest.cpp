// Listing a folder: a folder of /proc, /sys and the like reached through a
// link from an ordinary folder shows as what it is, so that a scan begun
// elsewhere does not enter it, and is not named as unreadable when it cannot
// be opened.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "platform/FolderListing.h"
#include "tests/support/TempTree.h"
#include "tests/support/Unprivileged.h"

namespace {

TEST(FolderListingTest, PseudoFoldersBehindLinksShowTheirFileSystem) {
  TempTree tree;
  tree.WriteFile("plain/a.txt", "a");
  struct Case {
    const char* target;
    bool pseudo;
  };
  int linked = 0;
  for (const Case& c : {Case{"/proc/self/", true}, Case{"/proc/", true}, Case{"/sys/kernel/", true},
                        Case{"/dev/pts/", true}}) {
    if (access(c.target, R_OK | X_OK) != 0) continue;
    const std::string link = tree.Symlink(c.target, "link" + std::to_string(linked++)) + "/";
    const FolderListing listing = ReadFolderListing(link);
    EXPECT_EQ(listing.error, 0) << c.target;
    EXPECT_EQ(IsPseudoFileSystem(listing.fileSystem), c.pseudo) << c.target << " " << listing.fileSystem;
  }
  if (linked == 0) GTEST_SKIP() << "neither /proc nor /sys here";
  const FolderListing plain = ReadFolderListing(tree.Symlink(tree.Path("plain"), "alias") + "/");
  EXPECT_EQ(plain.error, 0);
  EXPECT_FALSE(IsPseudoFileSystem(plain.fileSystem)) << plain.fileSystem;
  EXPECT_EQ(plain.items.size(), 3u);  // ".", ".." and a.txt
}

// Run as a user that may not read /proc/1/fd: behind a link from the tree it
// is a folder of proc with nothing in it, not an error; by its own path (a
// scan begun in /proc) and for an ordinary folder the error stays.
TEST(FolderListingTest, AnUnreadablePseudoFolderBehindALinkIsNoError) {
  if (access("/proc/1/fd", F_OK) != 0) GTEST_SKIP() << "no /proc/1/fd here";
  TempTree tree;
  tree.Symlink("/proc/1/fd", "fds");
  const std::string closed = tree.MakeDir("closed");
  auto check = [&] {
    if (access("/proc/1/fd", R_OK) == 0) return 64;  // readable after all
    chmod(closed.c_str(), 0);
    int status = 0;
    const FolderListing behindLink = ReadFolderListing(tree.Path("fds/"));
    if (behindLink.error != 0) status |= 1;
    if (behindLink.fileSystem != "proc" || !behindLink.items.empty()) status |= 2;
    if (ReadFolderListing("/proc/1/fd/").error != EACCES) status |= 4;
    if (ReadFolderListing(closed + "/").error != EACCES) status |= 8;
    return status;
  };
  std::string why;
  const std::optional<int> status = RunUnprivileged(tree, check, &why);
  if (!status) GTEST_SKIP() << why;
  if (*status == 64) GTEST_SKIP() << "this user may read /proc/1/fd";
  EXPECT_EQ(*status, 0) << "1: named as unreadable behind the link, 2: not shown as an empty "
                           "folder of proc, 4: not named by its own path, 8: an ordinary folder "
                           "not named";
}

}  // namespace
