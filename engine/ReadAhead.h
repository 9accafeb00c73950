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
    int Fd() const { return m_fd; }
    void Arm() { m_armed.store(true); }
    // By a reader after an item: the descriptor becomes readable if armed.
    void Raise();
    // Empties the descriptor.
    void Clear();

   private:
    const int m_fd;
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

  // Blocks until `item` is done.
  void Wait(const CAheadItem& item);
  // Takes `item` back from `lane` when no reader has started on it yet: the
  // caller, who would otherwise wait for it, reads it itself. False when a
  // reader has it (or it is not on the lane).
  bool TakeBack(Lane& lane, const CAheadItem& item);

  // Adds a reader when a job has waited for one (see above). Called by the
  // pump at every step; cheap.
  void Poke();

 private:
  struct State;
  std::shared_ptr<State> m_state;
  const int m_nThreads;
};
