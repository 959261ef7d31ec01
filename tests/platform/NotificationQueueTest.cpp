/*
 * Checks when NotificationQueue hands its notifications to a centre and which pending ones it
 * merges or drops. PostNow delivers inside the call, PostASAP on a pass of the Qt event loop, and
 * PostWhenIdle once the loop has nothing else to do. Tests therefore enqueue first, then turn the
 * loop with processEvents or runUntilIdle, and compare what the fixture's observer heard. A
 * coalescing mask selects whether name, sender or both must agree for two notifications to match.
 */
#include "platform/NotificationQueue.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QMetaObject>
#include <QTimer>

#include <thread>

#include "platform/NotificationCenter.h"

namespace {

const int senderA = 0, senderB = 0;
const void* const A = &senderA;
const void* const B = &senderB;

// A centre and a queue of their own, and what the observer heard, as "name@sender".
struct QueueFixture : ::testing::Test {
  // The centre is declared before the queue because members are built in this order and the
  // queue's constructor takes the centre.
  NotificationCenter center;
  NotificationQueue queue{center};
  std::vector<std::string> heard;
  int observer = 0;

  QueueFixture() {
    // With no name and no sender given, this observer hears everything posted to the centre,
    // including the _idle_ marker of runUntilIdle.
    center.addObserver(&observer, "", nullptr, [this](const Notification& n) {
      heard.push_back(n.name + "@" + (n.object == A ? "A" : n.object == B ? "B" : "-"));
    });
  }
  // Runs the loop until it has been idle once more (an idle notification of our own), or 5 s.
  bool runUntilIdle() {
    QEventLoop loop;
    bool idle = false;
    int marker = 0;
    center.addObserver(&marker, "_idle_", nullptr, [&](const Notification&) {
      idle = true;
      loop.quit();
    });
    // The marker goes in behind idle notifications that are already pending, and without
    // coalescing it does not absorb or replace any of them.
    queue.enqueueNotification({"_idle_", &marker, {}}, NotificationQueue::PostWhenIdle, NotificationQueue::NoCoalescing);
    // On a timeout the loop ends with idle still false, so the caller's ASSERT_TRUE fails instead
    // of the test hanging. With loop as its context, the timer does nothing once loop is gone.
    QTimer::singleShot(5000, &loop, &QEventLoop::quit);
    loop.exec();
    // marker is a local variable and its callback refers to other locals, so the entry must go
    // before this returns.
    center.removeObserver(&marker);
    // The fixture's own observer has logged the marker too; its sender is neither A nor B, hence
    // the "-".
    std::erase(heard, std::string("_idle_@-"));
    return idle;
  }
};

}  // namespace

TEST_F(QueueFixture, CoalescesPendingNotificationsByMask) {
  using Q = NotificationQueue;
  // The input is N@A, N@A, N@B, M@A. On name, the first N absorbs the other two and M stays; on
  // sender, N@A absorbs the second N@A and M@A, and N@B stays.
  const struct {
    const char* what;
    unsigned mask;
    std::vector<std::string> expected;
  } cases[] = {
      {"none", Q::NoCoalescing, {"N@A", "N@A", "N@B", "M@A"}},
      {"on name", Q::CoalescingOnName, {"N@A", "M@A"}},
      {"on sender", Q::CoalescingOnSender, {"N@A", "N@B"}},
      {"on both", Q::CoalescingOnName | Q::CoalescingOnSender, {"N@A", "N@B", "M@A"}},
  };
  for (const auto& c : cases) {
    heard.clear();
    for (const auto& [name, sender] : {std::pair{"N", A}, {"N", A}, {"N", B}, {"M", A}})
      queue.enqueueNotification({name, sender, {}}, Q::PostASAP, c.mask);
    EXPECT_TRUE(heard.empty()) << c.what;  // not at once
    QCoreApplication::processEvents();
    EXPECT_EQ(heard, c.expected) << c.what;
  }
}

TEST_F(QueueFixture, TheFirstPendingNotificationIsKept) {
  std::vector<int> values;
  int obs = 0;
  center.addObserver(&obs, "V", nullptr, [&](const Notification& n) { values.push_back(std::any_cast<int>(n.userInfo.at("v"))); });
  queue.enqueueNotification({"V", A, {{"v", 1}}}, NotificationQueue::PostASAP);
  queue.enqueueNotification({"V", A, {{"v", 2}}}, NotificationQueue::PostASAP);
  // A match pending for idle also absorbs an ASAP one.
  queue.enqueueNotification({"V", B, {{"v", 3}}}, NotificationQueue::PostWhenIdle);
  // The pending entry keeps both its data and its posting style: 3 is delivered, not 4, and only
  // at idle, so processEvents below yields just the 1.
  queue.enqueueNotification({"V", B, {{"v", 4}}}, NotificationQueue::PostASAP);
  QCoreApplication::processEvents();
  EXPECT_EQ(values, (std::vector<int>{1}));
  ASSERT_TRUE(runUntilIdle());
  EXPECT_EQ(values, (std::vector<int>{1, 3}));
}

TEST_F(QueueFixture, PostNowRemovesMatchingPendingOnesAndPostsAtOnce) {
  queue.enqueueNotification({"N", A, {}}, NotificationQueue::PostASAP);
  queue.enqueueNotification({"N", B, {}}, NotificationQueue::PostWhenIdle);
  queue.enqueueNotification({"M", A, {}}, NotificationQueue::PostASAP);
  // Matching on name alone, this removes N@A and N@B whatever their sender or style. M@A has
  // another name and is still delivered later.
  queue.enqueueNotification({"N", nullptr, {}}, NotificationQueue::PostNow, NotificationQueue::CoalescingOnName);
  EXPECT_EQ(heard, (std::vector<std::string>{"N@-"}));
  ASSERT_TRUE(runUntilIdle());
  EXPECT_EQ(heard, (std::vector<std::string>{"N@-", "M@A"}));
}

TEST_F(QueueFixture, IdleComesAfterPendingEventsAndASAPNotifications) {
  queue.enqueueNotification({"Idle", A, {}}, NotificationQueue::PostWhenIdle);
  queue.enqueueNotification({"Soon", A, {}}, NotificationQueue::PostASAP);
  // Queued calls are dropped when their context object is destroyed, so context has to outlive the
  // loop run below.
  QObject context;
  for (int k = 0; k < 3; ++k)
    QMetaObject::invokeMethod(&context, [this] { heard.push_back("event"); }, Qt::QueuedConnection);
  ASSERT_TRUE(runUntilIdle());
  // Idle was enqueued first yet arrives last: its style decides, not its place in the queue.
  EXPECT_EQ(heard, (std::vector<std::string>{"Soon@A", "event", "event", "event", "Idle@A"}));
}

TEST_F(QueueFixture, NotificationsEnqueuedWhileDeliveringAreDeliveredLater) {
  int obs = 0;
  int rounds = 0;
  center.addObserver(&obs, "Again", nullptr, [&](const Notification& n) {
    // The same notification again: it is no longer pending, so it is queued anew.
    if (++rounds < 3) queue.enqueueNotification(n, NotificationQueue::PostWhenIdle);
  });
  center.addObserver(&obs, "Soon", nullptr, [&](const Notification& n) {
    if (++rounds < 3) queue.enqueueNotification(n, NotificationQueue::PostASAP);
  });
  queue.enqueueNotification({"Again", A, {}}, NotificationQueue::PostWhenIdle);
  // Nothing but the loop's own idleness brings the next rounds.
  ASSERT_TRUE(runUntilIdle());
  // A notification enqueued during an idle delivery may fall behind the marker of that run, so the
  // loop is run once for each of the three rounds.
  ASSERT_TRUE(runUntilIdle());
  ASSERT_TRUE(runUntilIdle());
  EXPECT_EQ(rounds, 3);
  rounds = 0;
  queue.enqueueNotification({"Soon", A, {}}, NotificationQueue::PostASAP);
  // Each pass may deliver only one round, since a notification enqueued during delivery waits for
  // a later one; five passes leave room for the three needed.
  for (int k = 0; k < 5; ++k) QCoreApplication::processEvents();
  EXPECT_EQ(rounds, 3);
}

TEST_F(QueueFixture, IdleNotificationQueuedDuringIdleDeliveryNeedsNoOtherEvent) {
  QEventLoop loop;
  bool second = false, timedOut = false;
  int obs = 0;
  center.addObserver(&obs, "First", nullptr, [&](const Notification&) {
    // Second is enqueued from within an idle delivery. The loop has no other work then, so the
    // queue itself must bring about another idle round, or only the timeout would end the loop.
    queue.enqueueNotification({"Second", A, {}}, NotificationQueue::PostWhenIdle);
  });
  center.addObserver(&obs, "Second", nullptr, [&](const Notification&) {
    second = true;
    loop.quit();
  });
  queue.enqueueNotification({"First", A, {}}, NotificationQueue::PostWhenIdle);
  QTimer::singleShot(5000, &loop, [&] {
    timedOut = true;
    loop.quit();
  });
  loop.exec();
  EXPECT_TRUE(second);
  EXPECT_FALSE(timedOut);
}

TEST_F(QueueFixture, DequeueRemovesMatchingPendingNotifications) {
  using Q = NotificationQueue;
  queue.enqueueNotification({"N", A, {}}, Q::PostASAP, Q::NoCoalescing);
  queue.enqueueNotification({"N", B, {}}, Q::PostWhenIdle, Q::NoCoalescing);
  queue.enqueueNotification({"M", A, {}}, Q::PostASAP, Q::NoCoalescing);
  queue.enqueueNotification({"M", B, {}}, Q::PostASAP, Q::NoCoalescing);
  queue.dequeueNotificationsMatching({"N", nullptr, {}}, Q::NoCoalescing);  // matches nothing
  // The null sender plays no part with this mask, so N@A and N@B both go, one pending ASAP and the
  // other for idle.
  queue.dequeueNotificationsMatching({"N", nullptr, {}}, Q::CoalescingOnName);
  queue.dequeueNotificationsMatching({"M", B, {}}, Q::CoalescingOnName | Q::CoalescingOnSender);
  ASSERT_TRUE(runUntilIdle());
  EXPECT_EQ(heard, (std::vector<std::string>{"M@A"}));
}

TEST_F(QueueFixture, OtherThreadsAreRefused) {
  // PostNow would deliver inside the call, so an empty log shows that the request was refused and
  // not merely delayed.
  std::thread t([&] { queue.enqueueNotification({"N", A, {}}, NotificationQueue::PostNow); });
  t.join();
  ASSERT_TRUE(runUntilIdle());
  EXPECT_TRUE(heard.empty());
}

TEST(NotificationQueue, DefaultQueuePostsToTheDefaultCenter) {
  int observer = 0;
  int count = 0;
  NotificationCenter::defaultCenter().addObserver(&observer, "DefaultQueueTest", nullptr,
                                                  [&](const Notification&) { ++count; });
  NotificationQueue::defaultQueue().enqueueNotification({"DefaultQueueTest", A, {}}, NotificationQueue::PostASAP);
  NotificationQueue::defaultQueue().enqueueNotification({"DefaultQueueTest", A, {}}, NotificationQueue::PostASAP);
  QCoreApplication::processEvents();
  // The default centre is shared and outlives this test, while observer and count are locals;
  // leaving the entry would keep a callback with dangling references.
  NotificationCenter::defaultCenter().removeObserver(&observer);
  // Two equal notifications were enqueued with the default mask, which merges them into one.
  EXPECT_EQ(count, 1);
}
