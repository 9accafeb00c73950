#include "engine/AheadItem.h"

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <mutex>
#include <vector>

#include "platform/FileHead.h"

namespace {

// Reads in progress on any thread, and a count of those that have ended. A
// read that finds the process out of descriptors waits for another one to
// end (and so close its own) and tries again: the readers together never
// need more descriptors than one read at a time does, so a scan finds with
// many readers what it finds with one, as long as one read can run.
//
// Never destroyed: a reader stuck on a hung mount may come back while the
// program's static objects go away.
struct Reads {
  std::mutex mutex;
  std::condition_variable ended;
  std::vector<const CAheadItem*> running;
  unsigned long endedCount = 0;

  // Whether a read other than `self` is running that may still end and give
  // its descriptors back. One that has gone on past its timeout is hung: it
  // is given up, and its descriptors are gone for as long as it hangs.
  bool OthersMayEnd(const CAheadItem* self, CAheadItem::Clock::time_point now) const {
    return std::any_of(running.begin(), running.end(), [&](const CAheadItem* item) {
      if (item == self) return false;
      const auto timeout = item->Timeout();
      return timeout == CAheadItem::Clock::duration::zero() || now - item->StartedAt() < timeout;
    });
  }
};

Reads& TheReads() {
  static Reads* reads = new Reads;
  return *reads;
}

bool OutOfDescriptors(int error) { return error == EMFILE || error == ENFILE; }

}  // namespace

void CAheadItem::Fill() {
  // Read into the thread's own buffer, kept from file to file, and kept here
  // are only the bytes that came: most files are far shorter than a head.
  thread_local std::vector<unsigned char> buffer;
  if (m_kind == Kind::kHead && buffer.size() < m_nHeadBytes) buffer.resize(m_nHeadBytes);
  Reads& reads = TheReads();
  for (;;) {
    unsigned long endedBefore;
    {
      std::lock_guard<std::mutex> lock(reads.mutex);
      reads.running.push_back(this);
      endedBefore = reads.endedCount;
      SetStarted(Clock::now());
    }
    int error;
    if (m_kind == Kind::kListing) {
      // Every entry is an answer: a big folder on a slow share keeps its
      // reader busy for long without being hung.
      m_listing = ReadFolderListing(m_strPath, [this] { SetStarted(Clock::now()); });
      error = m_listing.error;
    } else {
      m_nRead = ReadFileHead(m_strPath, buffer.data(), m_nHeadBytes, &m_nError);
      error = m_nRead < 0 ? m_nError : 0;
    }
    std::unique_lock<std::mutex> lock(reads.mutex);
    std::erase(reads.running, this);
    ++reads.endedCount;
    reads.ended.notify_all();
    if (!OutOfDescriptors(error)) break;
    // Another read ended meanwhile and closed its descriptors: try at once.
    if (reads.endedCount != endedBefore + 1) continue;
    // Alone, or alone with hung reads, the limit is the limit: the error
    // stands, as for a scan with one reader.
    if (!reads.OthersMayEnd(this, Clock::now())) break;
    // Waiting for descriptors is not reading: the clock stops until the
    // next attempt. Asking again now and then notices a read that has
    // meanwhile gone on past its timeout.
    m_nStarted.store(kNotStarted);
    const unsigned long ended = reads.endedCount;
    reads.ended.wait_for(lock, std::chrono::milliseconds(20),
                         [&] { return reads.endedCount != ended; });
  }
  if (m_kind == Kind::kHead && m_nRead > 0) m_head.assign(buffer.begin(), buffer.begin() + m_nRead);
}
