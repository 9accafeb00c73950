/*
 * Checks the folder tree model against temporary folders on disk. BuildFolderRoots asks for the
 * roots' listings, a reader supplies them, and TakeListings puts them into the node list; tests
 * therefore settle the tree before looking at it. Deeper folders are listed only on demand, either
 * at once through ListSubfolders or in the background through RequestListing. Nodes form one
 * sequence in which a parent pointer, null for a root, gives the structure.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <poll.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "engine/FolderTree.h"
#include "tests/support/TempTree.h"

namespace {

// The names of the nodes directly after `pos` whose parent is `pos`.
std::vector<std::string> ChildNames(CFolderTree& tree, CFolderTree::Position pos) {
  std::vector<std::string> names;
  // The scan runs to the end and tests each parent, because a listed child has its own children
  // standing between it and its next sibling.
  for (auto it = std::next(pos); it != tree.Nodes().end(); ++it)
    if (it->m_posParent == &*pos) names.push_back(it->m_strName);
  // Sorting frees the expected lists from the order in which the folders were read.
  std::sort(names.begin(), names.end());
  return names;
}

// Puts every listing asked for into the tree, once it has come.
void Settle(CFolderTree& tree) {
  // A null node waits for all that was asked for, not for one folder, so that nothing is
  // outstanding after the take. The time limit turns a stuck reader into a failure instead of a
  // hang.
  ASSERT_TRUE(tree.WaitForListing(nullptr, CFolderTree::Clock::now() + std::chrono::seconds(20)));
  tree.TakeListings();
  ASSERT_FALSE(tree.HasOutstandingListings());
}

// The path must be spelled as GetFolderPath gives it, with the final '/'. A missing folder yields
// end(), so callers check the result before using it.
CFolderTree::Position Find(CFolderTree& tree, const std::string& path) {
  for (auto it = tree.Nodes().begin(); it != tree.Nodes().end(); ++it)
    if (tree.GetFolderPath(*it) == path) return it;
  return tree.Nodes().end();
}

TEST(FolderTreeTest, RootsComeInOrderWithTheirPaths) {
  TempTree desktop, home;
  CFolderTree tree;
  tree.BuildFolderRoots(desktop.Root(), home.Root());
  Settle(tree);
  std::vector<const CFolderNode*> roots;
  for (const CFolderNode& node : tree.Nodes())
    if (!node.m_posParent) roots.push_back(&node);
  // An ASSERT, because the indexes below need all three roots.
  ASSERT_EQ(roots.size(), 3u);
  EXPECT_EQ(roots[0]->m_strName, "/");
  EXPECT_EQ(roots[0]->m_nNodeKind, CFolderNode::kKindFixedDrive);
  EXPECT_EQ(tree.GetFolderPath(*roots[0]), "/");
  // The Desktop root is named with its full path; its path has one final '/'.
  EXPECT_EQ(roots[1]->m_strName + "/", desktop.Root());
  EXPECT_EQ(roots[1]->m_nNodeKind, CFolderNode::kKindDesktop);
  EXPECT_EQ(tree.GetFolderPath(*roots[1]), desktop.Root());
  EXPECT_EQ(roots[2]->m_nNodeKind, CFolderNode::kKindPersonal);
  EXPECT_EQ(tree.GetFolderPath(*roots[2]), home.Root());
  // Every root was listed one level deep.
  for (const CFolderNode* root : roots) EXPECT_NE(root->m_nSubfolders, CFolderNode::kNotListed);
}

TEST(FolderTreeTest, MissingDesktopIsLeftOut) {
  TempTree home;
  CFolderTree tree;
  tree.BuildFolderRoots("", home.Root());
  Settle(tree);
  int roots = 0;
  for (const CFolderNode& node : tree.Nodes()) roots += node.m_posParent == nullptr;
  // The file system root and the home folder remain.
  EXPECT_EQ(roots, 2);
}

TEST(FolderTreeTest, ListsFoldersOnlyOneLevelAtATimeAndOnlyOnce) {
  TempTree home;
  home.WriteFile("Work/2001/notes.txt", "x");
  home.WriteFile("file.txt", "x");
  home.MakeDir(".git");
  home.MakeDir("Music");
  home.Symlink(home.Path("Music"), "music-link");
  home.Symlink(home.Path("file.txt"), "file-link");
  CFolderTree tree;
  tree.BuildFolderRoots("", home.Root());
  Settle(tree);
  auto root = Find(tree, home.Root());
  ASSERT_NE(root, tree.Nodes().end());
  // Counted are Music, Work and music-link, a link to a folder. The hidden .git, file.txt and the
  // link to a file are left out.
  EXPECT_EQ(root->m_nSubfolders, 3);
  EXPECT_EQ(ChildNames(tree, root), (std::vector<std::string>{"Music", "Work", "music-link"}));
  // The children stand directly after their parent.
  for (int i = 1; i <= 3; ++i) EXPECT_EQ(std::next(root, i)->m_posParent, &*root);

  auto work = Find(tree, home.Path("Work/"));
  ASSERT_NE(work, tree.Nodes().end());
  EXPECT_EQ(work->m_nSubfolders, CFolderNode::kNotListed);  // not read yet
  EXPECT_EQ(tree.ListSubfolders(work), 1);
  // New children go directly after their parent, so the only child is the next node.
  auto year = std::next(work);
  EXPECT_EQ(tree.GetFolderPath(*year), home.Path("Work/2001/"));
  EXPECT_EQ(year->m_nNodeKind, CFolderNode::kKindSubfolder);
  // Positions taken before the insertion are still good.
  EXPECT_EQ(tree.GetFolderPath(*root), home.Root());

  // Nothing is refreshed: a folder made afterwards is not in the model.
  home.MakeDir("Later");
  EXPECT_EQ(ChildNames(tree, root).size(), 3u);
}

TEST(FolderTreeTest, UnreadableOrEmptyFolderCountsZero) {
  TempTree home;
  home.MakeDir("empty");
  CFolderTree tree;
  tree.BuildFolderRoots("", home.Root());
  Settle(tree);
  auto empty = Find(tree, home.Path("empty/"));
  ASSERT_NE(empty, tree.Nodes().end());
  EXPECT_EQ(tree.ListSubfolders(empty), 0);
  // Zero is a finished listing and differs from kNotListed, which marks a folder not read yet.
  EXPECT_EQ(empty->m_nSubfolders, 0);

  CFolderTree gone;
  // Unlike an empty Desktop path, a home path that does not exist still gets its node, with a
  // count of zero.
  gone.BuildFolderRoots("", home.Path("missing/"));
  Settle(gone);
  int personal = 0;
  for (const CFolderNode& node : gone.Nodes()) {
    // The count of the "/" root depends on the machine, so only the home root is checked.
    if (node.m_nNodeKind != CFolderNode::kKindPersonal) continue;
    ++personal;
    EXPECT_EQ(node.m_nSubfolders, 0);
  }
  // Without this count the loop would also succeed if no home root had been found.
  EXPECT_EQ(personal, 1);
}

TEST(FolderTreeTest, ListingsAreAskedForOnceAndComeFromAReader) {
  TempTree home;
  home.MakeDir("Work/2001");
  home.MakeDir("Work/2002");
  CFolderTree tree;
  tree.BuildFolderRoots("", home.Root());
  Settle(tree);
  auto work = Find(tree, home.Path("Work/"));
  ASSERT_NE(work, tree.Nodes().end());

  // False means that the listing is not in the tree yet; the call does not wait for it.
  EXPECT_FALSE(tree.RequestListing(work));
  EXPECT_TRUE(tree.IsBeingListed(*work));
  EXPECT_FALSE(tree.RequestListing(work));  // asked for once
  CFolderTree::Clock::time_point since;
  EXPECT_EQ(tree.OldestListing(&since), home.Path("Work/"));
  EXPECT_LE(since, CFolderTree::Clock::now());
  // The signal says it came; it is in the list once taken, not before.
  pollfd fd{tree.ListingSignal(), POLLIN, 0};
  EXPECT_EQ(poll(&fd, 1, 20000), 1);
  // Clearing the signal does not discard the listing, which stays ready until TakeListings.
  tree.ClearListingSignal();
  ASSERT_TRUE(tree.WaitForListing(&*work, CFolderTree::Clock::now() + std::chrono::seconds(20)));
  EXPECT_EQ(work->m_nSubfolders, CFolderNode::kNotListed);

  const std::vector<CFolderTree::Position> listed = tree.TakeListings();
  // One entry, though the listing was requested twice: the second call added no further read.
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_EQ(listed.front(), work);
  EXPECT_EQ(work->m_nSubfolders, 2);
  EXPECT_EQ(ChildNames(tree, work), (std::vector<std::string>{"2001", "2002"}));
  EXPECT_FALSE(tree.IsBeingListed(*work));
  EXPECT_EQ(tree.OldestListing(), "");
  EXPECT_TRUE(tree.RequestListing(work));  // listed: never again
  EXPECT_FALSE(tree.HasOutstandingListings());
  // A timeout of zero only looks: no signal is left, and the request for an already listed folder
  // raised none.
  EXPECT_EQ(poll(&fd, 1, 0), 0);
}

}  // namespace
