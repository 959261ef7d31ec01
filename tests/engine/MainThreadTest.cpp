// The main-thread channel: the object itself on the main thread, one proxy
// per worker, reports that run on the main thread.
#include "engine/jobs/MainThread.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <latch>
#include <thread>

#include "document/documents/VirtDocument.h"
#include "engine/JobTestSupport.h"
#include "platform/NotificationCenter.h"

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

TEST(MainThread, ADocumentToFireIsLaunchedOnTheMainThreadWithoutTheWorkerWaiting) {
  // Without operations, launching closes the document: that proves it ran.
  auto document = VirtDocument::initByReferencingFile("/nowhere/picture.tiff");
  std::promise<void> sent;
  std::thread worker([&] {
    MainThread::mainThread()->tellDocumentToFire(document.get());
    sent.set_value();
  });
  ASSERT_EQ(sent.get_future().wait_for(std::chrono::seconds(30)), std::future_status::ready);
  worker.join();
  EXPECT_FALSE(document->isClosed());  // the main thread has not served it yet
  int died = 0;
  NotificationCenter::defaultCenter().addObserver(&died, "DocDied", static_cast<const Document*>(document.get()),
                                                  [&died](const Notification&) {
                                                    ++died;
                                                    jobtest::MainLoop::poke();
                                                  });
  EXPECT_TRUE(jobtest::MainLoop::waitUntil([&] { return died == 1; }));
  NotificationCenter::defaultCenter().removeObserver(&died);
}

TEST(MainThread, AlertPanelsNeedWidgets) {
  // Tests run without a widget application: no panel can be shown.
  EXPECT_EQ(MainThread::sharedInstance().runAlertPanel("t", "m", "OK", "Cancel", ""), -2);
}

}  // namespace
