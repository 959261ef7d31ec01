// The quick preview's document and thread: one request at a time, a new one
// replacing the waiting one and aborting the running one, results only from
// runs that were not aborted, and a document that never counts as changed.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <set>

#include "document/DocumentTestSupport.h"
#include "engine/JobTestSupport.h"
#include "engine/core/EngineData.h"
#include "engine/jobs/MainThread.h"
#include "engine/jobs/PreviewDocument.h"
#include "engine/jobs/PreviewThread.h"
#include "kit/MemoryManagement.h"
#include "platform/ClassRegistry.h"

using docsupport::entriesOf;
using docsupport::NotificationLog;
using jobtest::MainLoop;
using jobtest::Recorder;

namespace {

constexpr std::chrono::seconds kGenerous{30};

// What the test engines report to and wait on. Each engine is named by the
// "Value" of its data, paints every pixel with that value and, before it
// does, waits until the test opens the gate of its value.
struct Harness {
  std::atomic<Recorder*> recorder{nullptr};
  std::atomic<int> live{0};
  std::mutex lock;
  std::condition_variable changed;
  std::set<int> open;
  bool allOpen = false;
  std::mutex bitmapsLock;
  std::vector<std::weak_ptr<OBitmap>> bitmaps;  // every bitmap an engine opened an operation on

  void openGate(int value) {
    {
      std::lock_guard<std::mutex> hold(lock);
      open.insert(value);
    }
    changed.notify_all();
  }
  void openAll() {
    {
      std::lock_guard<std::mutex> hold(lock);
      allOpen = true;
    }
    changed.notify_all();
  }
  void waitGate(int value) {
    std::unique_lock<std::mutex> hold(lock);
    changed.wait(hold, [&] { return allOpen || open.count(value) != 0; });
  }
  void reset() {
    std::lock_guard<std::mutex> hold(lock);
    open.clear();
    allOpen = false;
  }
};

Harness& harness() {
  static Harness h;
  return h;
}

class PreviewGateEngine : public Engine {
 public:
  PreviewGateEngine() { ++harness().live; }
  ~PreviewGateEngine() override {
    record("destroyed");
    --harness().live;
    MainLoop::poke();
  }
  bool initWithEngineData(const EngineData& data) override {
    Engine::initWithEngineData(data);
    value_ = data.intForKey("Value");
    return true;
  }
  void preLaunchMainThread() override {
    Engine::preLaunchMainThread();
    if (layer_ && layer_->bitmap()) {
      layer_->bitmap()->beginOperation();  // as an action records its undo step
      std::lock_guard<std::mutex> hold(harness().bitmapsLock);
      harness().bitmaps.push_back(layer_->bitmap());
    }
    record("preLaunchMainThread");
  }
  void runEngine() override {
    record("start");
    harness().waitGate(value_);
    if (abort_) {
      record("aborted");
      return;
    }
    if (layer_ && layer_->bitmap()) {
      OBitmap& bitmap = *layer_->bitmap();
      const uint8_t v = uint8_t(value_);
      std::vector<RGBAPixel> row(bitmap.pixelsWide(), RGBAPixel{v, v, v, 255});
      for (int y = 0; y < bitmap.pixelsHigh(); ++y) bitmap.putRGBAPixel(row.data(), 0, y, bitmap.pixelsWide());
    }
    record("end");
  }
  void postEndMainThread() override {
    if (layer_ && layer_->bitmap() && document_)
      if (auto entry = layer_->bitmap()->endOperation()) document_->undoHistory().addUndoEntry(entry);
    Engine::postEndMainThread();
    record("ended");
  }

 private:
  void record(const std::string& what) const {
    if (Recorder* r = harness().recorder) r->record(std::to_string(value_) + " " + what);
  }
  int value_ = 0;
};

}  // namespace

OV_REGISTER_CLASS(PreviewGateEngine, Engine)

namespace {

EngineData request(int value) {
  EngineData data;
  data.setObject(PlistValue("PreviewGateEngine"), engineKey);
  data.setInt(value, "Value");
  return data;
}

std::shared_ptr<OBitmap> bitmap(uint8_t fill, int width = 5, int height = 3) {
  return jobtest::filledBitmap(fill, width, height);
}
using jobtest::filledWith;

class PreviewDocumentTest : public ::testing::Test {
 protected:
  void SetUp() override {
    harness().reset();
    harness().recorder = &recorder;
    notifications.onPost = [](const std::string&, const Notification&) { MainLoop::poke(); };
  }
  void TearDown() override {
    harness().openAll();
    documents.clear();
    // Every engine is gone before the recorder goes.
    EXPECT_TRUE(MainLoop::waitUntil([] { return harness().live == 0; }));
    harness().recorder = nullptr;
  }
  std::shared_ptr<PreviewDocument> previewDocument() {
    auto d = allocWithDedicatedZone<PreviewDocument>();
    notifications.watch(static_cast<const Document*>(d.get()), "P");
    documents.push_back(d);
    return d;
  }
  std::shared_ptr<PreviewDocument> connectedPreviewDocument() {
    auto d = previewDocument();
    EXPECT_TRUE(d->thread().waitForMainThreadChannel(kGenerous));
    return d;
  }

  Recorder recorder;
  std::vector<std::string> log;
  NotificationLog notifications{&log};
  std::vector<std::shared_ptr<PreviewDocument>> documents;
};

TEST_F(PreviewDocumentTest, ANewRequestAbortsTheRunningOneAndReplacesTheWaitingOne) {
  auto doc = connectedPreviewDocument();
  auto first = bitmap(0), second = bitmap(0), third = bitmap(0);
  doc->setEngineData(request(1), first);
  ASSERT_TRUE(recorder.waitFor("1 start"));
  doc->setEngineData(request(2), second);
  doc->setEngineData(request(3), third);
  EXPECT_TRUE(recorder.has("2 destroyed"));  // dropped as soon as the third came
  EXPECT_FALSE(doc->result());

  harness().openGate(1);
  ASSERT_TRUE(recorder.waitFor("3 start"));
  EXPECT_TRUE(recorder.has("1 aborted"));
  EXPECT_LT(recorder.indexOf("1 ended"), recorder.indexOf("3 preLaunchMainThread"));
  EXPECT_FALSE(recorder.has("2 preLaunchMainThread"));
  EXPECT_FALSE(recorder.has("2 start"));
  EXPECT_FALSE(doc->result());  // the aborted run stored none
  auto layer = doc->pureLayerSet().front();
  EXPECT_EQ(layer->bitmap(), third);  // the layer works on the running request's bitmap

  harness().openGate(3);
  ASSERT_TRUE(recorder.waitFor("3 ended"));
  ASSERT_TRUE(doc->result());
  EXPECT_TRUE(filledWith(*doc->result(), 3));
  EXPECT_EQ(doc->pureLayerSet().size(), 1u);
  EXPECT_FALSE(doc->canUndo());  // a preview keeps no undo steps
}

TEST_F(PreviewDocumentTest, ARequestBeforeTheWorkerIsConnectedDoesNothing) {
  std::shared_ptr<PreviewDocument> doc;
  {
    // The worker cannot get its channel while the proxies are held.
    auto hold = MainThread::holdProxies();
    doc = previewDocument();
    EXPECT_FALSE(doc->thread().hasMainThreadChannel());
    doc->setEngineData(request(7), bitmap(0));
    EXPECT_TRUE(recorder.has("7 destroyed"));
    EXPECT_FALSE(recorder.has("7 preLaunchMainThread"));
    EXPECT_TRUE(log.empty());
  }
  ASSERT_TRUE(doc->thread().waitForMainThreadChannel(kGenerous));
  // Nothing of it is left to start later: the next request is the first to run.
  doc->setEngineData(request(8), bitmap(0));
  harness().openGate(8);
  ASSERT_TRUE(recorder.waitFor("8 ended"));
  EXPECT_FALSE(recorder.has("7 start"));
  EXPECT_EQ(entriesOf(log, "P"), (std::vector<std::string>{"MayChange", "DocumentIdle"}));
  EXPECT_TRUE(filledWith(*doc->result(), 8));
}

TEST_F(PreviewDocumentTest, EachRunPostsMayChangeAndIdleButNeverDidChange) {
  auto doc = connectedPreviewDocument();
  ASSERT_TRUE(doc->isEdited());
  doc->setEngineData(request(4), bitmap(0));
  ASSERT_TRUE(recorder.waitFor("4 start"));
  doc->setEngineData(request(5), bitmap(0));
  harness().openGate(4);
  harness().openGate(5);
  ASSERT_TRUE(recorder.waitFor("5 ended"));
  EXPECT_TRUE(recorder.has("4 aborted"));
  const std::vector<std::string> twoRuns = {"MayChange", "DocumentIdle", "MayChange", "DocumentIdle"};
  EXPECT_EQ(entriesOf(log, "P"), twoRuns);
  EXPECT_TRUE(doc->isEdited());

  // Nor does a run mark a clean preview edited.
  doc->clearEdited();
  doc->setEngineData(request(6), bitmap(0));
  harness().openGate(6);
  ASSERT_TRUE(recorder.waitFor("6 ended"));
  EXPECT_FALSE(doc->isEdited());
  EXPECT_EQ(std::count(log.begin(), log.end(), "P DidChange"), 0);
}

TEST_F(PreviewDocumentTest, TheResultIsACopyOfTheLayersPixels) {
  auto doc = connectedPreviewDocument();
  doc->setEngineData(request(9), bitmap(0));
  harness().openGate(9);
  ASSERT_TRUE(recorder.waitFor("9 ended"));
  const std::shared_ptr<OBitmap> result = doc->result();
  ASSERT_TRUE(result);
  auto layer = doc->pureLayerSet().front();
  EXPECT_NE(result, layer->bitmap());

  // Painting the layer leaves the result as it was.
  std::vector<RGBAPixel> row(layer->bitmap()->pixelsWide(), RGBAPixel{1, 1, 1, 255});
  layer->bitmap()->putRGBAPixel(row.data(), 0, 0, int(row.size()));
  EXPECT_TRUE(filledWith(*result, 9));

  // The next request clears it at once; the earlier copy is still whole.
  doc->setEngineData(request(10), bitmap(0));
  EXPECT_FALSE(doc->result());
  harness().openGate(10);
  ASSERT_TRUE(recorder.waitFor("10 ended"));
  EXPECT_TRUE(filledWith(*doc->result(), 10));
  EXPECT_TRUE(filledWith(*result, 9));
}

TEST_F(PreviewDocumentTest, ADocumentGoneWhileItsRequestRunsIsNotToldOfTheEnd) {
  auto doc = connectedPreviewDocument();
  doc->setEngineData(request(11), bitmap(0));
  ASSERT_TRUE(recorder.waitFor("11 start"));
  doc->setEngineData(request(12), bitmap(0));  // waiting, dropped with the document
  documents.clear();
  doc.reset();
  EXPECT_TRUE(recorder.has("12 destroyed"));
  harness().openGate(11);
  ASSERT_TRUE(recorder.waitFor("11 destroyed"));
  EXPECT_TRUE(recorder.has("11 aborted"));
  EXPECT_FALSE(recorder.has("11 ended"));
  EXPECT_FALSE(recorder.has("12 start"));
}

TEST_F(PreviewDocumentTest, ABitmapWhoseOperationNeverEndsIsFreed) {
  {
    std::lock_guard<std::mutex> hold(harness().bitmapsLock);
    harness().bitmaps.clear();
  }
  auto doc = connectedPreviewDocument();
  doc->setEngineData(request(21), bitmap(0));
  ASSERT_TRUE(recorder.waitFor("21 start"));
  documents.clear();
  doc.reset();  // retires the thread: its engine is never told of the end
  harness().openGate(21);
  ASSERT_TRUE(recorder.waitFor("21 destroyed"));
  EXPECT_FALSE(recorder.has("21 ended"));
  auto allFreed = [] {
    std::lock_guard<std::mutex> hold(harness().bitmapsLock);
    return std::all_of(harness().bitmaps.begin(), harness().bitmaps.end(),
                       [](const std::weak_ptr<OBitmap>& b) { return b.expired(); });
  };
  EXPECT_FALSE(harness().bitmaps.empty());
  EXPECT_TRUE(MainLoop::waitUntil(allFreed)) << "the open undo entry and its bitmap keep each other";
}

}  // namespace
