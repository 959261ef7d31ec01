// The scheduler's settings and its job-list front.
#include "engine/jobs/Scheduler.h"

#include <gtest/gtest.h>

#include "engine/JobTestSupport.h"
#include "kit/HVDefaults.h"
#include "kit/MemoryManagement.h"
#include "platform/UserDefaults.h"

namespace {

// The scheduler is one shared instance, so control values and the thread limit outlive each test.
// SetUp clears only the stored preferences, not the controls, so a test must set every control it
// depends on; TearDown puts the thread limit back to 2.
class SchedulerSettings : public ::testing::Test {
 protected:
  void SetUp() override {
    HVInitDefaults();
    // Removed after HVInitDefaults, so nothing that call may store under these five keys reaches a
    // test.
    for (const char* key : {"refreshRate", "numThreads", "sorting", "progressive", "numScanLines"})
      UserDefaults::standardUserDefaults().removeObjectForKey(key);
  }
  void TearDown() override { scheduler.threadPool().setThreadLimit(2); }
  Scheduler& scheduler = Scheduler::sharedInstance();
};

TEST_F(SchedulerSettings, ValuesBelowTheirMinimumAreRaisedShownAndStored) {
  scheduler.refreshRate.setDoubleValue(0.1);
  scheduler.numThreads.setIntValue(0);
  scheduler.setSettingsFromInspector();
  EXPECT_EQ(scheduler.refreshRate.doubleValue(), 0.5);
  EXPECT_EQ(scheduler.refreshInterval(), 0.5);
  EXPECT_FLOAT_EQ(UserDefaults::standardUserDefaults().floatForKey("refreshRate"), 0.5f);
  EXPECT_EQ(scheduler.threadPool().threadLimit(), 1);  // 0 acts as 1
  // The two minimums work differently: a rate of 0.1 is itself replaced by 0.5, while a thread
  // count of 0 stays stored as 0 and only the pool's limit becomes 1.
  EXPECT_EQ(UserDefaults::standardUserDefaults().integerForKey("numThreads"), 0);
}

TEST_F(SchedulerSettings, StoredValuesAreLoadedAndApplied) {
  auto& defaults = UserDefaults::standardUserDefaults();
  // 2.5 is exact in binary, so it survives storage as a float and the exact comparison with a
  // double holds; 0.1 would not.
  defaults.setFloat(2.5f, "refreshRate");
  defaults.setInteger(6, "numThreads");
  defaults.setInteger(1, "sorting");
  defaults.setBool(false, "progressive");
  defaults.setInteger(40, "numScanLines");
  scheduler.registerWithInspector();
  EXPECT_EQ(scheduler.refreshInterval(), 2.5);
  EXPECT_EQ(scheduler.threadPool().threadLimit(), 6);
  EXPECT_EQ(scheduler.sortingTag(), 1);
  EXPECT_FALSE(scheduler.isProgressive());
  EXPECT_EQ(scheduler.minScanLines(), 40);
  EXPECT_FALSE(scheduler.numScanLines.isEnabled());  // only with progressive display
  scheduler.progressive.setState(1);
  scheduler.progressiveChanged();
  EXPECT_TRUE(scheduler.numScanLines.isEnabled());
}

TEST_F(SchedulerSettings, MissingKeysLeaveTheControlsAsTheyAre) {
  scheduler.refreshRate.setDoubleValue(3.0);
  scheduler.numThreads.setIntValue(3);
  // SetUp has removed the keys, so a missing value read as 0 would show up here by overwriting the
  // 3s.
  scheduler.revertSettingsInInspector();
  EXPECT_EQ(scheduler.refreshRate.doubleValue(), 3.0);
  EXPECT_EQ(scheduler.numThreads.intValue(), 3);
}

TEST(Scheduler, AnOwnerWithoutAListGetsNoJob) {
  auto document = allocWithDedicatedZone<Document>();
  // Ensures the document has no job list before addJob runs.
  Scheduler::sharedInstance().destroyJobListFor(document.get());
  jobtest::Recorder recorder;
  auto engine = std::make_shared<jobtest::RecordingEngine>(recorder, "j");
  engine->setDocument(document.get());
  Scheduler::sharedInstance().addJob(engine, document.get());
  EXPECT_FALSE(Scheduler::sharedInstance().isOwnerBusy(document.get()));
  // A count of 1 means the local pointer is the sole owner, so the refused job was not kept.
  EXPECT_EQ(engine.use_count(), 1);  // not held anywhere
}

}  // namespace
