#pragma once
// A counting semaphore: up adds one pending pass, down waits for one and
// takes it. Worker threads sleep in down until the main thread hands them a
// job with up. Usable from any thread.
#include <condition_variable>
#include <mutex>

class HVSemaphore {
 public:
  HVSemaphore() : HVSemaphore(0) {}
  explicit HVSemaphore(unsigned int value) : counter_(value), condition_(value != 0 ? 1 : 0) {}
  HVSemaphore(const HVSemaphore&) = delete;
  HVSemaphore& operator=(const HVSemaphore&) = delete;

  void up();
  void down();

 private:
  std::mutex lock_;
  std::condition_variable changed_;
  unsigned int counter_;
  int condition_;  // 1 while the counter is non-zero, else 0
};
