#include "engine/FolderTree.h"

#include <poll.h>

#include <algorithm>

#include "engine/AheadItem.h"

CFolderTree::CFolderTree()
    : m_pSignal(std::make_shared<CReadAhead::Signal>()),
      m_pReaders(std::make_unique<CReadAhead>(kListingThreads, m_pSignal)),
      m_pLane(m_pReaders->NewLane()) {}

CFolderTree::~CFolderTree() = default;

CFolderTree::Position CFolderTree::AppendRoot(const std::string& name, std::int32_t kind) {
  CFolderNode& node = m_folderNodes.emplace_back();
  node.m_strName = name;
  node.m_nNodeKind = kind;
  return std::prev(m_folderNodes.end());
}

void CFolderTree::BuildFolderRoots(const std::string& desktop, const std::string& home) {
  auto withoutSlash = [](std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
  };
  RequestListing(AppendRoot("/", CFolderNode::kKindFixedDrive));
  if (!desktop.empty()) RequestListing(AppendRoot(withoutSlash(desktop), CFolderNode::kKindDesktop));
  if (!home.empty()) RequestListing(AppendRoot(withoutSlash(home), CFolderNode::kKindPersonal));
}

int CFolderTree::Insert(Position pos, const FolderListing& listing) {
  int count = 0;
  const auto insertAfter = std::next(pos);
  for (const FolderListing::Item& entry : listing.items) {
    if (entry.name.empty() || entry.name.front() == '.' || !entry.isFolder) continue;
    CFolderNode node;
    node.m_posParent = &*pos;
    node.m_strName = entry.name;
    node.m_nNodeKind = CFolderNode::kKindSubfolder;
    // Each child goes after the one before, so they keep the file system's order.
    m_folderNodes.insert(insertAfter, std::move(node));
    ++count;
  }
  pos->m_nSubfolders = count;
  return count;
}

int CFolderTree::ListSubfolders(Position pos) {
  // A folder that cannot be read has no items: the count is 0.
  return Insert(pos, ReadFolderListing(GetFolderPath(*pos)));
}

std::string CFolderTree::GetFolderPath(const CFolderNode& node) const {
  if (!node.m_posParent) return node.m_strName == "/" ? "/" : node.m_strName + "/";
  return GetFolderPath(*node.m_posParent) + node.m_strName + "/";
}

bool CFolderTree::RequestListing(Position pos) {
  if (pos->m_nSubfolders != CFolderNode::kNotListed) return true;
  if (IsBeingListed(*pos)) return false;
  auto item = std::make_shared<CAheadItem>(CAheadItem::Kind::kListing, GetFolderPath(*pos));
  m_outstanding.push_back({pos, item, Clock::now()});
  m_pReaders->Submit(m_pLane, item);
  return false;
}

bool CFolderTree::IsBeingListed(const CFolderNode& node) const {
  return std::any_of(m_outstanding.begin(), m_outstanding.end(),
                     [&](const Outstanding& o) { return &*o.pos == &node; });
}

bool CFolderTree::WaitForListing(const CFolderNode* node, Clock::time_point deadline) {
  auto come = [&](const Outstanding& o) { return (node && &*o.pos != node) || o.item->Done(); };
  for (;;) {
    // Armed before looking, so that a listing done after the look still
    // wakes the poll below.
    m_pSignal->Arm();
    if (std::all_of(m_outstanding.begin(), m_outstanding.end(), come)) return true;
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0) break;
    pollfd fd{m_pSignal->Fd(), POLLIN, 0};
    // Short rounds: a listing queued behind readers that are stuck gets a
    // reader of its own within a few of them (Poke).
    poll(&fd, 1, static_cast<int>(std::min<long long>(left.count(), 5)));
    m_pSignal->Clear();
    m_pReaders->Poke();
  }
  m_pReaders->Poke();
  return false;
}

std::vector<CFolderTree::Position> CFolderTree::TakeListings() {
  // Armed first: a listing done from here on raises the signal again.
  m_pSignal->Arm();
  std::vector<Position> listed;
  std::vector<Outstanding> still;
  for (Outstanding& o : m_outstanding) {
    if (o.item->Done()) {
      Insert(o.pos, o.item->m_listing);
      listed.push_back(o.pos);
    } else {
      still.push_back(std::move(o));
    }
  }
  m_outstanding = std::move(still);
  return listed;
}

std::string CFolderTree::OldestListing(Clock::time_point* since) const {
  if (m_outstanding.empty()) return {};
  if (since) *since = m_outstanding.front().asked;
  return m_outstanding.front().item->Path();
}

void CFolderTree::Poke() {
  if (!m_outstanding.empty()) m_pReaders->Poke();
}
