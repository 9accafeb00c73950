#pragma once
// Reader threads that do the waiting on the disk ahead of the pump: they read
// the first bytes of files and list folders that stand next in the scan
// queues, while the pump, on its own thread, takes the results in queue order.
//
// Each scan has a lane of its own. Readers take jobs from the lanes in turn,
// and a lane never has more than `threads` reads running at once, so a scan
// whose reads hang (a share whose server went away) leaves readers for the
// others: when no read has ended for a while and work is waiting, a reader is
// added, up to four times `threads`.
//
// Nothing ever waits for a reader thread to end: one stuck in the kernel on a
// hung mount would never let it. The readers are detached and share their
// state with this object; they end when they find it stopped (or with the
// process). A reader only ever touches its own item and that state.

#include <memory>

#include "engine/AheadItem.h"

class CReadAhead {
 public:
  struct Lane;

  explicit CReadAhead(int threads);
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
  // From now on the next item done makes SignalFd readable. Whoever is about
  // to wait for items arms first and then looks whether they are done, so
  // that an item done in between is never missed.
  void Arm() const;
  // An eventfd, readable once an item was done after Arm; watched by the
  // desktop program's event loop. ClearSignal empties it.
  int SignalFd() const;
  void ClearSignal();

  // Adds a reader when work waits and no read has ended for a while (the
  // readers are stuck). Called by the pump at every step; cheap.
  void Poke();

 private:
  struct State;
  std::shared_ptr<State> m_state;
  const int m_nThreads;
};
