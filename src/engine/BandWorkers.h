#pragma once
// Helper threads that let one job compute its rows in bands on several
// cores. The job's own worker takes part: it runs the first band and then
// any band of its own call that no helper has picked up yet, so a call never
// waits for helpers that are busy with another job's bands. Helpers are made
// on demand and kept; they run at the interface's priority, like the
// workers of interactive jobs that call them.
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

  int helpers() const;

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
