/*
 * Spreads numbered bands over one shared queue that detached helper threads empty. run queues its
 * bands, performs band 0 itself, takes back those of its bands still waiting, then sleeps until
 * the call's open count is 0. lock_ guards the queue and the helper count; each Call has its own
 * lock for its open count and first failure.
 */
#include "kit/BandWorkers.h"

#include <algorithm>
#include <exception>
#include <thread>

namespace {
// Far more than any processor count the setting allows; a bound, not a goal.
constexpr int kMostHelpers = 256;
}  // namespace

// Lives on the stack of run, which therefore may not return before open is 0.
struct BandWorkers::Call {
  const std::function<void(int)>* task;
  std::mutex lock;
  std::condition_variable ended;
  int open = 0;
  std::exception_ptr failure;
};

BandWorkers& BandWorkers::shared() {
  // Never destroyed: helpers may still sleep on it when the process ends.
  static auto* workers = new BandWorkers;
  return *workers;
}

int BandWorkers::bandsFor(int rows, int fewest) {
  static const int processors = int(std::max(1u, std::thread::hardware_concurrency()));
  // With two or more processors, 25 rows and fewest 10 give 2 bands; 5 rows still give 1.
  return std::clamp(rows / std::max(1, fewest), 1, processors);
}

// The caller must hold lock_, which guards helpers_.
void BandWorkers::ensureHelpers(int count) {
  count = std::min(count, kMostHelpers);
  while (helpers_ < count) {
    std::thread([this] { helperLoop(); }).detach();
    ++helpers_;
  }
}

void BandWorkers::perform(const Item& item) {
  Call& call = *item.call;
  try {
    (*call.task)(item.band);
  } catch (...) {
    std::lock_guard<std::mutex> hold(call.lock);
    if (!call.failure) call.failure = std::current_exception();
  }
  std::lock_guard<std::mutex> hold(call.lock);
  // Notifying under the lock matters: run destroys the Call once it sees 0, and cannot see it
  // before this lock is released.
  if (--call.open == 0) call.ended.notify_all();
}

void BandWorkers::helperLoop() {
  for (;;) {
    Item item;
    {
      std::unique_lock<std::mutex> hold(lock_);
      work_.wait(hold, [this] { return !queue_.empty(); });
      item = queue_.front();
      queue_.pop_front();
    }
    perform(item);
  }
}

bool BandWorkers::takeBandOf(Call* call, Item* item) {
  std::lock_guard<std::mutex> hold(lock_);
  const auto it = std::find_if(queue_.begin(), queue_.end(), [call](const Item& i) { return i.call == call; });
  if (it == queue_.end()) return false;
  *item = *it;
  queue_.erase(it);
  return true;
}

void BandWorkers::run(int bands, const std::function<void(int band)>& task) {
  if (bands <= 1) {
    task(0);
    return;
  }
  Call call;
  call.task = &task;
  call.open = bands;
  {
    std::lock_guard<std::mutex> hold(lock_);
    ensureHelpers(bands - 1);
    for (int band = 1; band < bands; ++band) queue_.push_back(Item{&call, band});
  }
  work_.notify_all();
  perform(Item{&call, 0});
  for (Item item; takeBandOf(&call, &item);) perform(item);
  std::unique_lock<std::mutex> hold(call.lock);
  call.ended.wait(hold, [&] { return call.open == 0; });
  if (call.failure) std::rethrow_exception(call.failure);
}
