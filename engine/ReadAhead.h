#pragma once
// Reader threads that do the waiting on the disk ahead of the pump: they read
// the first bytes of files and list folders that stand next in the scan
// queues, while the pump, on its own thread, takes the results in queue order.
//
// Readers are started as jobs wait for them, up to `threads`: where reads are
// quick (a warm local disk) no more than one a processor, where they are slow
// (a network share) many run at once. Each scan has a lane of its own. Readers take jobs
// from the lanes in turn, and a lane never has more than `threads` reads
// running at once, so a scan whose reads hang (a share whose server went
// away) leaves readers for the others: when no read has ended for a while and
// work is waiting, a reader is added, up to four times `threads`.
//
// Nothing ever waits for a reader thread to end: one stuck in the kernel on a
// hung mount would never let it. The readers are detached and share their
// state with this object; they end when they find it stopped (or with the
// process). A reader only ever touches its own item and that state.
//
// A read the pump gives up (GiveUp: it did not answer in time) leaves its
// reader behind: the reader no longer counts against its lane or the number
// of readers, so another reader takes the lane's next job, and it ends once
// its read returns, if ever. Each reader left behind costs a thread (most of
// its stack never touched: sokuro-scan grew by 1.8 MB with 64 of them) and
// the one or two descriptors its read holds (a hung open holds the file's
// handle and the one it was to return), for as long as the read hangs; at
// most kMaxLeftBehind are left behind at once, 64: a few MB and an eighth of
// the usual 1024 descriptors. Past that, a given-up read keeps its slot in
// the lane; a lane whose every slot is so held is stalled, and the pump gives
// up its entries one by one after the timeout without a read (see
// CScanEngine::ReadAheadFor), until a hung read returns.

#include <atomic>
#include <memory>

#include "engine/AheadItem.h"

class CReadAhead {
 public:
  struct Lane;

  // The readers' word to whoever waits for them: an eventfd, readable once an
  // item was done after Arm. Whoever is about to wait arms first and then
  // looks whether the items are done, so an item done in between is never
  // missed. Shared by the engine and every reader, so that the descriptor
  // stays open, and the same, while either is there (readers of an earlier
  // set may still end their reads).
  class Signal {
   public:
    Signal();
    ~Signal();
    Signal(const Signal&) = delete;
    Signal& operator=(const Signal&) = delete;
    // The descriptor is made when first asked for (here or by Arm): a
    // program that never waits on it (sokuro-scan) holds none, which matters
    // under a low descriptor limit.
    int Fd();
    void Arm();
    // By a reader after an item: the descriptor becomes readable if armed.
    void Raise();
    // Empties the descriptor.
    void Clear();

   private:
    std::atomic<int> m_fd{-1};
    std::atomic<bool> m_armed{false};
  };

  CReadAhead(int threads, std::shared_ptr<Signal> signal);
  // Stops handing out jobs and returns at once; busy readers end after their
  // current read, whenever that returns.
  ~CReadAhead();
  CReadAhead(const CReadAhead&) = delete;
  CReadAhead& operator=(const CReadAhead&) = delete;

  int Threads() const { return m_nThreads; }

  // A lane for the reads of one scan. Dropping it (and the items) is all it
  // takes to discard the scan's outstanding reads.
  std::shared_ptr<Lane> NewLane();
  // Queues the reading of `item` on `lane`, behind the lane's earlier items.
  // The item is read only if someone still holds it when its turn comes.
  void Submit(const std::shared_ptr<Lane>& lane, const std::shared_ptr<CAheadItem>& item);

  // Blocks until `item` is done, or until `until` has come.
  void Wait(const CAheadItem& item,
            CAheadItem::Clock::time_point until = CAheadItem::Clock::time_point::max());
  // Takes `item` back from `lane` when no reader has started on it yet: the
  // caller, who would otherwise wait for it, reads it itself. False when a
  // reader has it (or it is not on the lane).
  bool TakeBack(Lane& lane, const CAheadItem& item);

  // The pump gives up `item` of `lane`, which did not answer in time: a job
  // no reader started is dropped; a reader in its read is left behind (see
  // above). False when the item was done meanwhile: its data is there.
  bool GiveUp(Lane& lane, CAheadItem& item);
  // Whether no job of `lane` can start: each of its slots is held by a read
  // given up while kMaxLeftBehind readers were left behind already.
  bool Stalled(const Lane& lane) const;

  static constexpr int kMaxLeftBehind = 64;

  // Adds a reader when a job has waited for one (see above). Called by the
  // pump at every step; cheap.
  void Poke();

 private:
  struct State;
  std::shared_ptr<State> m_state;
  const int m_nThreads;
};
