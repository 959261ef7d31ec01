#pragma once
// Helper threads that let one piece of work run in bands on several cores
// (a job's rows, the rows of a reduced screen copy). The calling thread
// takes part: it runs the first band and then any band of its own call that
// no helper has picked up yet, so a call never waits for helpers that are
// busy with another call's bands. Helpers are made on demand and kept; they
// run at the interface's priority, like the threads that call them.
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>

class BandWorkers {
 public:
  static BandWorkers& shared();

  // Runs task(0) … task(bands − 1) and returns when every one has ended;
  // task(0) on the calling thread. The first exception a band throws is
  // thrown again here once all have ended.
  void run(int bands, const std::function<void(int band)>& task);

  // How many bands rows of work are worth cutting into: one per processor
  // at most, each at least `fewest` rows.
  static int bandsFor(int rows, int fewest);

 private:
  struct Call;
  struct Item {
    Call* call;
    int band;
  };
  BandWorkers() = default;
  void ensureHelpers(int count);
  void helperLoop();
  static void perform(const Item& item);
  // The next waiting band of the call, or none.
  bool takeBandOf(Call* call, Item* item);

  mutable std::mutex lock_;
  std::condition_variable work_;
  std::deque<Item> queue_;
  int helpers_ = 0;
};
