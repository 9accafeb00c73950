#pragma once
// The tree of folders that every folder view shows: one flat list of nodes,
// the roots first in the order built, the children of a node directly after
// it. Folders are listed lazily, one level at a time, each at most once per
// run, and never refreshed.
//
// The listing itself is done by reader threads of the tree's own (see
// ReadAhead.h): a folder on a slow share, or on a mount whose server went
// away, never holds up the thread that shows the tree. RequestListing asks
// for a node's listing; TakeListings, on the tree's thread, puts the
// listings that have come into the list. A listing that never comes leaves
// its node unlisted for the rest of the run, and nothing waits for it.

#include <chrono>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "FolderNode.h"
#include "engine/ReadAhead.h"
#include "platform/FolderListing.h"

class CAheadItem;

class CFolderTree {
 public:
  using Position = std::list<CFolderNode>::iterator;
  using Clock = std::chrono::steady_clock;
  // Readers listing at once: as many as the scans use, for the same reason
  // (on a share each listing is a wait on the network, and they overlap).
  static constexpr int kListingThreads = 16;

  CFolderTree();
  // Returns at once: listings still outstanding are dropped, their readers
  // end whenever their folder answers.
  ~CFolderTree();
  CFolderTree(const CFolderTree&) = delete;
  CFolderTree& operator=(const CFolderTree&) = delete;

  // Appends the roots to the empty list — the root folder "/" as a fixed
  // drive, then the Desktop and the home folder where given (empty: left
  // out) — and asks for the listing of each.
  void BuildFolderRoots(const std::string& desktop, const std::string& home);
  // Lists the subfolders of the node into the list now, on the caller's
  // thread, directly after it, in the file system's order: names beginning
  // with '.' are skipped, links to folders count as folders. Stores and
  // returns the count (0 for a folder that cannot be read).
  int ListSubfolders(Position pos);
  // The node's full path, always ending with '/'.
  std::string GetFolderPath(const CFolderNode& node) const;

  // Has a reader list the node, unless it is listed or being listed. True
  // when it is listed already.
  bool RequestListing(Position pos);
  bool IsBeingListed(const CFolderNode& node) const;
  bool HasOutstandingListings() const { return !m_outstanding.empty(); }
  // Waits until the listing of `node` (null: every listing outstanding) has
  // come or `deadline` has come, whichever is first; true when it has come
  // (or was not outstanding). Listings that came are not in the list until
  // TakeListings, which must follow: the wait may empty ListingSignal.
  bool WaitForListing(const CFolderNode* node, Clock::time_point deadline);
  // Puts every listing that has come into the list, as ListSubfolders does,
  // and returns the nodes listed. Arms ListingSignal for the next ones.
  std::vector<Position> TakeListings();
  // Readable once a listing has come after the last TakeListings.
  int ListingSignal() const { return m_pSignal->Fd(); }
  // Empties ListingSignal.
  void ClearListingSignal() { m_pSignal->Clear(); }
  // The folder whose listing has been outstanding longest, and since when;
  // empty with no listing outstanding.
  std::string OldestListing(Clock::time_point* since = nullptr) const;
  // Adds a reader when listings wait behind readers that are stuck (see
  // CReadAhead::Poke); called now and then while listings are outstanding.
  void Poke();

  std::list<CFolderNode>& Nodes() { return m_folderNodes; }
  bool empty() const { return m_folderNodes.empty(); }

 private:
  struct Outstanding {
    Position pos;
    std::shared_ptr<CAheadItem> item;
    Clock::time_point asked;
  };
  Position AppendRoot(const std::string& name, std::int32_t kind);
  // Inserts the subfolders among `listing`'s entries after the node.
  int Insert(Position pos, const FolderListing& listing);

  std::list<CFolderNode> m_folderNodes;
  std::vector<Outstanding> m_outstanding;  // in the order asked
  std::shared_ptr<CReadAhead::Signal> m_pSignal;
  std::unique_ptr<CReadAhead> m_pReaders;
  std::shared_ptr<CReadAhead::Lane> m_pLane;
};
