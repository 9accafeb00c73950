#include "engine/ReadAhead.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
// A job waited this long for a reader: the reads are slow (a network share),
// and more of them at once pay; up to `threads` readers are added so. On a
// local disk, where a read takes microseconds, a reader or two keep up and
// more would only take turns on the processors.
constexpr auto kAddAfter = std::chrono::milliseconds(1);
// Beyond one reader a processor, only while reads take this long: quick
// reads (a warm local disk) gain nothing from more readers than processors.
constexpr auto kSlowRead = std::chrono::milliseconds(1);
// No read ended for this long while work waits: the readers are taken to be
// stuck, and a reader is added beyond `threads`.
constexpr auto kStuckAfter = std::chrono::seconds(1);
// How long Wait looks again and again for an item before it sleeps.
constexpr auto kSpinFor = std::chrono::microseconds(50);

}  // namespace

// Every field is guarded by State::mutex.
struct CReadAhead::Lane {
  struct Job {
    std::weak_ptr<CAheadItem> item;
    std::chrono::steady_clock::time_point queued;
  };
  std::deque<Job> jobs;
  int running = 0;      // reads under way, `held` ones included
  int held = 0;         // reads given up that still hold their slot
  bool listed = false;  // in State::lanes
};

CReadAhead::Signal::Signal() = default;

CReadAhead::Signal::~Signal() {
  if (m_fd.load() >= 0) close(m_fd.load());
}

// Made by whoever waits, on the pump's thread; the readers only read it.
int CReadAhead::Signal::Fd() {
  if (m_fd.load() < 0) m_fd.store(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC));
  return m_fd.load();
}

void CReadAhead::Signal::Arm() {
  Fd();
  m_armed.store(true);
}

void CReadAhead::Signal::Raise() {
  if (!m_armed.exchange(false)) return;
  const std::uint64_t one = 1;
  [[maybe_unused]] ssize_t written = write(m_fd.load(), &one, sizeof one);
}

void CReadAhead::Signal::Clear() {
  std::uint64_t count = 0;
  if (m_fd.load() < 0) return;
  [[maybe_unused]] ssize_t got = read(m_fd.load(), &count, sizeof count);
}

struct CReadAhead::State {
  State(int threads, std::shared_ptr<Signal> readySignal)
      : laneCap(threads), maxThreads(std::max(8, 4 * threads)), signal(std::move(readySignal)) {}

  // A job whose item is still wanted, from the next lane in turn that has one
  // and room to run it; lanes left without jobs are dropped from the turn.
  bool TakeJob(std::shared_ptr<Lane>& lane, std::shared_ptr<CAheadItem>& item) {
    bool found = false;
    const std::size_t n = lanes.size();
    for (std::size_t k = 0; k < n && !found; ++k) {
      const std::size_t i = (nextLane + k) % n;
      Lane& l = *lanes[i];
      while (!l.jobs.empty() && l.running < laneCap) {
        item = l.jobs.front().item.lock();
        l.jobs.pop_front();
        if (item) {
          lane = lanes[i];
          nextLane = i + 1;
          found = true;
          break;
        }
      }
    }
    std::erase_if(lanes, [](const std::shared_ptr<Lane>& l) {
      if (!l->jobs.empty()) return false;
      l->listed = false;
      return true;
    });
    return found;
  }

  // When the oldest job a reader could take now was queued; max() for none.
  Clock::time_point OldestRunnable() const {
    Clock::time_point oldest = Clock::time_point::max();
    for (const std::shared_ptr<Lane>& l : lanes)
      if (!l->jobs.empty() && l->running < laneCap) oldest = std::min(oldest, l->jobs.front().queued);
    return oldest;
  }

  // Adds a reader when a job waits and none is idle: the first at once, more
  // up to `laneCap` when a job has waited kAddAfter, and beyond that when no
  // read has ended for kStuckAfter. A reader added for being stuck counts as
  // progress, so those come one a second at most.
  void AddReaderIfDue(const std::shared_ptr<State>& self) {
    if (idle > 0 || threads >= maxThreads) return;
    const Clock::time_point oldest = OldestRunnable();
    if (oldest == Clock::time_point::max()) return;
    const Clock::time_point now = Clock::now();
    const bool slowReads = lastRead >= kSlowRead || threads < processors;
    if (threads < laneCap && (threads == 0 || (now - oldest >= kAddAfter && slowReads))) {
      Spawn(self);
    } else if (now - lastProgress >= kStuckAfter) {
      lastProgress = now;
      Spawn(self);
    }
  }

  void Spawn(const std::shared_ptr<State>& self) {
    try {
      std::thread(&State::Read, self).detach();
      ++threads;
    } catch (const std::system_error&) {
      // No thread to be had now: the readers there are carry on, and Poke
      // tries again later.
    }
  }

  // The reader loop.
  static void Read(std::shared_ptr<State> s) {
    std::unique_lock lock(s->mutex);
    for (;;) {
      std::shared_ptr<Lane> lane;
      std::shared_ptr<CAheadItem> item;
      while (!s->stopping && !s->TakeJob(lane, item)) {
        ++s->idle;
        s->work.wait(lock);
        --s->idle;
      }
      if (s->stopping) break;
      // Jobs that waited for this one are slow reads: another reader takes
      // the next, which may add the next, so all are at work within moments,
      // whether or not the pump is called meanwhile.
      s->AddReaderIfDue(s);
      ++lane->running;
      lock.unlock();
      const Clock::time_point started = Clock::now();
      item->Fill();
      const Clock::duration took = Clock::now() - started;
      item->MarkDone();
      lock.lock();
      const CAheadItem::GivenUp givenUp = item->m_givenUp;
      item.reset();
      if (givenUp == CAheadItem::GivenUp::kLeftBehind) {
        // Counted out of the lane and the readers when left behind: this
        // reader ends, the others carry on as they were.
        --s->leftBehind;
        lane.reset();
        return;
      }
      s->lastRead = took;
      --lane->running;
      if (givenUp == CAheadItem::GivenUp::kHeld) --lane->held;
      lane.reset();
      s->lastProgress = Clock::now();
      if (s->waiting > 0) s->done.notify_all();
      s->signal->Raise();
    }
    --s->threads;
  }

  std::mutex mutex;
  std::condition_variable work;  // readers wait here for jobs
  std::condition_variable done;  // Wait waits here for items
  std::vector<std::shared_ptr<Lane>> lanes;  // those with jobs queued
  std::size_t nextLane = 0;
  const int laneCap;
  const int maxThreads;
  int threads = 0;     // readers, those left behind not counted
  int leftBehind = 0;  // readers left behind in reads given up
  int idle = 0;
  int waiting = 0;  // callers in Wait
  Clock::duration lastRead{};  // how long the last read took
  const int processors = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  bool stopping = false;
  Clock::time_point lastProgress = Clock::now();
  const std::shared_ptr<Signal> signal;
};

CReadAhead::CReadAhead(int threads, std::shared_ptr<Signal> signal)
    : m_state(std::make_shared<State>(std::max(1, threads), std::move(signal))),
      m_nThreads(std::max(1, threads)) {}

CReadAhead::~CReadAhead() {
  std::lock_guard lock(m_state->mutex);
  m_state->stopping = true;
  m_state->lanes.clear();
  m_state->work.notify_all();
}

std::shared_ptr<CReadAhead::Lane> CReadAhead::NewLane() { return std::make_shared<Lane>(); }

void CReadAhead::Submit(const std::shared_ptr<Lane>& lane, const std::shared_ptr<CAheadItem>& item) {
  State& s = *m_state;
  std::lock_guard lock(s.mutex);
  if (s.stopping) return;
  lane->jobs.push_back({item, Clock::now()});
  if (!lane->listed) {
    lane->listed = true;
    s.lanes.push_back(lane);
  }
  if (s.idle > 0)
    s.work.notify_one();
  else
    s.AddReaderIfDue(m_state);
}

void CReadAhead::Wait(const CAheadItem& item, Clock::time_point until) {
  // On a warm local disk a read takes some microseconds: looking again for
  // a few of them costs less than going to sleep and being woken, which
  // would otherwise come for nearly every file (one reader, --jobs 1).
  const Clock::time_point spinUntil = std::min(until, Clock::now() + kSpinFor);
  while (!item.Done() && Clock::now() < spinUntil) std::this_thread::yield();
  if (item.Done()) return;
  State& s = *m_state;
  std::unique_lock lock(s.mutex);
  while (!item.Done() && Clock::now() < until) {
    ++s.waiting;
    // Short waits while readers may still be added, so that they come in time.
    const Clock::time_point next =
        Clock::now() + (s.threads < s.laneCap ? Clock::duration(kAddAfter) : kStuckAfter);
    s.done.wait_until(lock, std::min(next, until));
    --s.waiting;
    if (!item.Done()) s.AddReaderIfDue(m_state);
  }
}

bool CReadAhead::GiveUp(Lane& lane, CAheadItem& item) {
  State& s = *m_state;
  std::lock_guard lock(s.mutex);
  if (item.Done()) return false;
  for (auto it = lane.jobs.begin(); it != lane.jobs.end(); ++it) {
    if (it->item.lock().get() == &item) {
      lane.jobs.erase(it);
      return true;
    }
  }
  if (item.m_givenUp != CAheadItem::GivenUp::kNo) return true;
  if (s.leftBehind < kMaxLeftBehind) {
    item.m_givenUp = CAheadItem::GivenUp::kLeftBehind;
    ++s.leftBehind;
    --lane.running;
    --s.threads;
    // A read that hung was a slow one: the reads are taken to be slow from
    // here on, and the reader is replaced at once if work waits.
    s.lastRead = std::max(s.lastRead, Clock::duration(kSlowRead));
    if (s.idle > 0)
      s.work.notify_one();
    else if (s.OldestRunnable() != Clock::time_point::max())
      s.Spawn(m_state);
  } else {
    item.m_givenUp = CAheadItem::GivenUp::kHeld;
    ++lane.held;
  }
  return true;
}

bool CReadAhead::Stalled(const Lane& lane) const {
  std::lock_guard lock(m_state->mutex);
  return lane.held >= m_state->laneCap;
}

bool CReadAhead::TakeBack(Lane& lane, const CAheadItem& item) {
  std::lock_guard lock(m_state->mutex);
  for (auto it = lane.jobs.begin(); it != lane.jobs.end(); ++it) {
    if (it->item.lock().get() == &item) {
      lane.jobs.erase(it);
      return true;
    }
  }
  return false;
}

void CReadAhead::Poke() {
  std::lock_guard lock(m_state->mutex);
  m_state->AddReaderIfDue(m_state);
}
