/*
 * Checks how NotificationCenter picks the observers of a posted notification, in which order it
 * calls them, and what happens when they are removed or added. Most tests use a local centre,
 * register callbacks from a Log, post, and compare the recorded "who:name" strings, so both the
 * set of observers and their order are tested. Delivery is synchronous: the callbacks have run by
 * the time postNotificationName returns, which is why the log can be read straight afterwards.
 */
#include "platform/NotificationCenter.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

struct Log {
  std::vector<std::string> calls;
  NotificationCenter::Callback record(const std::string& who) {
    // The callback keeps a pointer to this Log, so the Log must stay alive and in place as long as
    // the centre may call it.
    return [this, who](const Notification& n) { calls.push_back(who + ":" + n.name); };
  }
};

// Only the addresses matter, as senders are compared by identity. They are two separate objects,
// so A and B differ although both hold 0.
const int senderA = 0, senderB = 0;
const void* const A = &senderA;
const void* const B = &senderB;

}  // namespace

TEST(NotificationCenter, DeliversToObserversMatchingNameAndSender) {
  struct Obs {
    const char* who;
    std::string name;
    const void* sender;
  };
  // An empty name or a null sender on the observer's side matches everything. On the posting side
  // a null sender is no wildcard: it does not reach observers that asked for A.
  const Obs observers[] = {{"exact", "Change", A}, {"name", "Change", nullptr}, {"sender", "", A}, {"all", "", nullptr}};
  const struct {
    std::string name;
    const void* sender;
    std::vector<std::string> expected;
  } posts[] = {
      {"Change", A, {"exact:Change", "name:Change", "sender:Change", "all:Change"}},
      {"Change", B, {"name:Change", "all:Change"}},
      {"Change", nullptr, {"name:Change", "all:Change"}},
      {"Other", A, {"sender:Other", "all:Other"}},
      {"Other", nullptr, {"all:Other"}},
  };
  for (const auto& p : posts) {
    NotificationCenter center;
    Log log;
    // The address of each element serves as an observer identity. The vector has its full size
    // from the start, so the addresses do not move.
    std::vector<int> tokens(std::size(observers));
    for (size_t k = 0; k < std::size(observers); ++k)
      center.addObserver(&tokens[k], observers[k].name, observers[k].sender, log.record(observers[k].who));
    center.postNotificationName(p.name, p.sender);
    EXPECT_EQ(log.calls, p.expected) << p.name;
  }
}

TEST(NotificationCenter, CarriesSenderAndUserInfo) {
  NotificationCenter center;
  int observer = 0;
  Notification seen;
  center.addObserver(&observer, "Busy", nullptr, [&](const Notification& n) { seen = n; });
  center.postNotificationName("Busy", A, {{"count", 3}, {"title", std::string("x")}});
  EXPECT_EQ(seen.name, "Busy");
  EXPECT_EQ(seen.object, A);
  EXPECT_EQ(std::any_cast<int>(seen.userInfo.at("count")), 3);
  EXPECT_EQ(std::any_cast<std::string>(seen.userInfo.at("title")), "x");
}

TEST(NotificationCenter, RemovesByObserverAndCriteria) {
  // The criteria are compared with how an observer was registered. Removing "one" by sender A
  // drops its N entry, registered for A, but leaves its M entry, registered for any sender.
  // "other" is a different observer and stays in every case.
  const struct {
    const char* what;
    std::string name;
    const void* sender;
    std::vector<std::string> remaining;  // who still hears "N" from A, then "M" from B
  } cases[] = {
      {"everything", "", nullptr, {"other:N", "other:M"}},
      {"by name", "N", nullptr, {"other:N", "one:M", "other:M"}},
      {"by sender", "", A, {"other:N", "one:M", "other:M"}},
      {"by name and sender, no match", "N", B, {"one:N", "other:N", "one:M", "other:M"}},
  };
  for (const auto& c : cases) {
    NotificationCenter center;
    Log log;
    int one = 0, other = 0;
    center.addObserver(&one, "N", A, log.record("one"));
    center.addObserver(&one, "M", nullptr, log.record("one"));
    center.addObserver(&other, "", nullptr, log.record("other"));
    if (c.name.empty() && !c.sender)
      center.removeObserver(&one);
    else
      center.removeObserver(&one, c.name, c.sender);
    center.postNotificationName("N", A);
    center.postNotificationName("M", B);
    EXPECT_EQ(log.calls, c.remaining) << c.what;
  }
}

TEST(NotificationCenter, ObserversMayChangeTheTableDuringDelivery) {
  NotificationCenter center;
  Log log;
  int first = 0, second = 0, third = 0, late = 0;
  center.addObserver(&first, "N", nullptr, [&](const Notification& n) {
    log.calls.push_back("first:" + n.name);
    // The callback goes on using its captures after removing itself, so the centre has to keep it
    // alive until it returns.
    center.removeObserver(&first);   // itself
    center.removeObserver(&second);  // one not yet called
    center.addObserver(&late, "N", nullptr, log.record("late"));
  });
  center.addObserver(&second, "N", nullptr, log.record("second"));
  center.addObserver(&third, "N", nullptr, [&](const Notification& n) {
    log.calls.push_back("third:" + n.name);
    if (n.name == "N") center.postNotificationName("Inner", nullptr);  // nested posting
  });
  center.addObserver(&third, "Inner", nullptr, log.record("third"));
  center.postNotificationName("N", nullptr);
  // "second" was removed before its turn and is skipped, while "late" was added during the
  // delivery and has to wait for the next post.
  EXPECT_EQ(log.calls, (std::vector<std::string>{"first:N", "third:N", "third:Inner"}));
  log.calls.clear();
  center.postNotificationName("N", nullptr);
  // "late" now comes last, in order of registration. The nested Inner post finishes inside third's
  // callback, so it is logged before late:N.
  EXPECT_EQ(log.calls, (std::vector<std::string>{"third:N", "third:Inner", "late:N"}));
}

TEST(NotificationCenter, DeliversOnThePostingThread) {
  NotificationCenter center;
  int observer = 0;
  std::thread::id deliveredOn;
  center.addObserver(&observer, "N", nullptr, [&](const Notification&) { deliveredOn = std::this_thread::get_id(); });
  std::thread::id worker;
  std::thread t([&] {
    worker = std::this_thread::get_id();
    center.postNotificationName("N", nullptr);
  });
  // The join makes both thread ids, written by the worker, visible here before they are compared.
  t.join();
  EXPECT_EQ(deliveredOn, worker);
}
