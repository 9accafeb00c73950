#pragma once
// What the read-ahead brings for one queue entry: the first bytes of a file or
// the entries of a folder. Made on the pump's thread, filled on a reader
// thread, then read on the pump's thread once Done() says so.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "platform/FolderListing.h"

class CAheadItem {
 public:
  using Clock = std::chrono::steady_clock;
  enum class Kind { kHead, kListing };

  // `headBytes`: how many bytes of a file's head to read (kHead only).
  // `timeout`: how long the read may go on before it is given up (zero: it is
  // never given up); see Fill.
  CAheadItem(Kind kind, std::string path, std::size_t headBytes = 0,
             Clock::duration timeout = Clock::duration::zero())
      : m_kind(kind), m_strPath(std::move(path)), m_nHeadBytes(headBytes), m_timeout(timeout) {}
  CAheadItem(const CAheadItem&) = delete;
  CAheadItem& operator=(const CAheadItem&) = delete;

  Kind GetKind() const { return m_kind; }
  const std::string& Path() const { return m_strPath; }
  Clock::duration Timeout() const { return m_timeout; }

  // The reading itself, on a reader thread: it may take any time, or never
  // end. A read that finds the process out of descriptors waits for another
  // read to end and tries again; reads that have gone on longer than their
  // timeout are taken to be hung and are not waited for (they hold their
  // descriptors for good), so a read left alone with hung ones fails as it
  // would on its own.
  void Fill();
  bool Done() const { return m_done.load(); }
  void MarkDone() { m_done.store(true); }
  // When the current attempt at the read began, or last had an answer (a
  // listing: an entry read); time_point::max() while no attempt runs (not
  // started yet, or waiting for descriptors to try again). The timeout
  // counts from here, so neither a slow queue, nor a wait for descriptors,
  // nor a big folder listed one slow answer at a time counts against it.
  Clock::time_point StartedAt() const {
    const std::int64_t ticks = m_nStarted.load();
    return ticks == kNotStarted ? Clock::time_point::max()
                                : Clock::time_point(Clock::duration(ticks));
  }

  // kHead, once done: the bytes read (ReadFileHead's result, -1 when the file
  // was not read) and the errno of a failure (0 when left alone on purpose).
  long m_nRead = -1;
  int m_nError = 0;
  std::vector<unsigned char> m_head;
  // kListing, once done.
  FolderListing m_listing;

  // The pump's own: when it first found this item at the head of its queue
  // with no reader to be had for it (see CScanEngine::ReadAheadFor).
  Clock::time_point m_stalledSince = Clock::time_point::max();
  // The read-ahead's own, guarded by its mutex: what became of a read the
  // pump gave up (see CReadAhead::GiveUp).
  enum class GivenUp { kNo, kLeftBehind, kHeld } m_givenUp = GivenUp::kNo;

 private:
  static constexpr std::int64_t kNotStarted = std::numeric_limits<std::int64_t>::min();
  void SetStarted(Clock::time_point t) { m_nStarted.store(t.time_since_epoch().count()); }

  const Kind m_kind;
  const std::string m_strPath;
  const std::size_t m_nHeadBytes;
  const Clock::duration m_timeout;
  std::atomic<bool> m_done{false};
  std::atomic<std::int64_t> m_nStarted{kNotStarted};
};
