/*
 * Passes are counted under lock_, and down waits on a predicate, so a spurious wakeup takes no
 * pass.
 */
#include "kit/HVSemaphore.h"

void HVSemaphore::up() {
  {
    std::lock_guard<std::mutex> hold(lock_);
    ++counter_;
    condition_ = 1;
  }
  changed_.notify_one();
}

void HVSemaphore::down() {
  std::unique_lock<std::mutex> hold(lock_);
  changed_.wait(hold, [this] { return condition_ == 1; });
  --counter_;
  condition_ = counter_ != 0 ? 1 : 0;
}
