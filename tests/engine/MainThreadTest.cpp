// The main-thread channel: the object itself on the main thread, one proxy
// per worker, reports that run on the main thread.
#include "engine/MainThread.h"

#include <gtest/gtest.h>

#include <latch>
#include <thread>

namespace {

TEST(MainThread, OnTheMainThreadItIsTheObjectItself) {
  EXPECT_EQ(MainThread::mainThread(), &MainThread::sharedInstance());
}

TEST(MainThread, EachWorkerGetsItsOwnProxyAndKeepsIt) {
  MotherThread *a = nullptr, *aAgain = nullptr, *b = nullptr;
  std::latch asked(2), release(1);
  // Both workers live at once, so their thread ids differ.
  std::thread one([&] {
    a = MainThread::mainThread();
    aAgain = MainThread::mainThread();
    asked.count_down();
    release.wait();
  });
  std::thread two([&] {
    b = MainThread::mainThread();
    asked.count_down();
    release.wait();
  });
  asked.wait();
  release.count_down();
  one.join();
  two.join();
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(a, aAgain);
  EXPECT_NE(a, b);
  EXPECT_NE(a, &MainThread::sharedInstance());
}

TEST(MainThread, AlertPanelsNeedWidgets) {
  // Tests run without a widget application: no panel can be shown.
  EXPECT_EQ(MainThread::sharedInstance().runAlertPanel("t", "m", "OK", "Cancel", ""), -2);
}

}  // namespace
