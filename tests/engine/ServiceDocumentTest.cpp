// The Services document: another application's image read from the
// pasteboard, one engine run on the calling thread while the scheduler's
// jobs are suspended, and the very bitmap handed back changed in place.
#include <gtest/gtest.h>

#include <QStandardPaths>

#include <functional>

#include "engine/JobTestSupport.h"
#include "engine/core/EngineData.h"
#include "engine/jobs/Scheduler.h"
#include "engine/jobs/ServiceDocument.h"
#include "kit/MemoryManagement.h"
#include "platform/Bundle.h"
#include "platform/ClassRegistry.h"
#include "platform/MainThreadChannel.h"
#include "platform/NotificationCenter.h"
#include "platform/Pasteboard.h"

using jobtest::MainLoop;
using jobtest::Recorder;
using jobtest::RecordingEngine;

namespace {

// What the service engine saw, in the order it saw it.
struct ServiceRun {
  // Filled by note() in call order, so comparing the whole list also shows that no hook ran twice
  // or was left out.
  std::vector<std::string> hooks;
  bool offMainThread = false;
  // Starts as true, so the false that a test expects can only come from preLaunchMainThread having
  // run and found no context.
  bool hadContext = true;
  Document* document = nullptr;
  bool excluded = false;
  // Called from within runEngine before any pixel is painted, which lets a test look at other jobs
  // in the middle of the request.
  std::function<void()> duringRun;
};

// The engine is made from a class name in the data, so a test never holds a pointer to it. This
// one shared record is how the engine reports back, and the fixture clears it around each test.
ServiceRun& serviceRun() {
  static ServiceRun run;
  return run;
}

// Paints every pixel of its layer with the data's "Value".
class ServicePaintEngine : public Engine {
 public:
  // The cast keeps the low eight bits, so a "Value" of 77 stays 77 while 300 would paint 44. Tests
  // should stay within 0 to 255.
  bool initWithEngineData(const EngineData& data) override {
    Engine::initWithEngineData(data);
    value_ = uint8_t(data.intForKey("Value"));
    return true;
  }
  // The base class goes first, so the context, document and excluded flag are recorded as it
  // leaves them for the run.
  void preLaunchMainThread() override {
    Engine::preLaunchMainThread();
    note("preLaunchMainThread");
    serviceRun().hadContext = context_ != nullptr;
    serviceRun().document = document_;
    serviceRun().excluded = excluded_;
  }
  void preLaunchExecThread() override {
    Engine::preLaunchExecThread();
    note("preLaunchExecThread");
  }
  // The hook is noted and duringRun is called ahead of the layer check, so both happen even when
  // there is nothing to paint.
  void runEngine() override {
    note("runEngine");
    if (serviceRun().duringRun) serviceRun().duringRun();
    if (!layer_ || !layer_->bitmap()) return;
    OBitmap& bitmap = *layer_->bitmap();
    // One opaque row is built once and written at each y, which changes the existing bitmap rather
    // than replacing it. The in-place test depends on that.
    std::vector<RGBAPixel> row(bitmap.pixelsWide(), RGBAPixel{value_, value_, value_, 255});
    for (int y = 0; y < bitmap.pixelsHigh(); ++y) bitmap.putRGBAPixel(row.data(), 0, y, bitmap.pixelsWide());
  }
  // The closing hooks note themselves before calling the base class, the reverse of the launch
  // hooks, so the record is made before the base class does its closing work.
  void postEndExecThread() override {
    note("postEndExecThread");
    Engine::postEndExecThread();
  }
  void postEndMainThread() override {
    note("postEndMainThread");
    Engine::postEndMainThread();
  }

 private:
  static void note(const std::string& hook) {
    serviceRun().hooks.push_back(hook);
    if (!MainThreadChannel::isMainThread()) serviceRun().offMainThread = true;
  }
  uint8_t value_ = 0;
};

// Registered, but not an engine.
class ServiceNotAnEngine {};

}  // namespace

// The data names its engine by string, so the class has to be registered under that name before a
// request can create it.
OV_REGISTER_CLASS(ServicePaintEngine, Engine)
OV_REGISTER_CLASS(ServiceNotAnEngine)

namespace {

// Data for a request that succeeds: the engine's name under engineKey and the grey level that
// initWithEngineData reads back.
EngineData paint(int value) {
  EngineData data;
  data.setObject(PlistValue("ServicePaintEngine"), engineKey);
  data.setInt(value, "Value");
  return data;
}

// Data with an engine name and no "Value", for names that are expected to give no engine.
EngineData named(const std::string& engineName) {
  EngineData data;
  data.setObject(PlistValue(engineName), engineKey);
  return data;
}

std::shared_ptr<OBitmap> bitmap(uint8_t fill, int width = 4, int height = 3) {
  return jobtest::filledBitmap(fill, width, height);
}
using jobtest::filledWith;

// A pasteboard of our own holding the given types and data.
void fill(Pasteboard& pasteboard, const std::vector<std::pair<std::string, std::vector<uint8_t>>>& contents) {
  // All types are declared in one call, in the order given, before any data is set. Empty contents
  // declare an empty list.
  std::vector<std::string> types;
  for (const auto& [type, data] : contents) types.push_back(type);
  pasteboard.declareTypes(types, nullptr);
  for (const auto& [type, data] : contents) pasteboard.setData(data, type);
}

// Copies by the string's length and not up to a NUL, so the damaged TIFF header keeps its zero
// byte: "II*", the NUL and "garbage" make 11 bytes.
std::vector<uint8_t> bytesOf(const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); }

// The bounding box of 30 by 20 is what the rendering test expects as the pixel size of the bitmap.
const char* kEPS =
    "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 30 20\n%%EndComments\n"
    "0.5 setgray 0 0 30 20 rectfill\nshowpage\n";

class ServiceDocumentTest : public ::testing::Test {
 protected:
  void SetUp() override { serviceRun() = ServiceRun{}; }
  void TearDown() override {
    // duringRun may hold references to locals of the test body, which are gone by now, so it is
    // dropped here and not left for the next test.
    serviceRun() = ServiceRun{};
    // The scheduler is shared by all tests and outlives them. A job still running after this point
    // would write to a recorder that is about to be destroyed.
    ASSERT_TRUE(MainLoop::waitUntil([] { return !Scheduler::sharedInstance().isBusy(); }));
  }

  // An open document with a long job running on a worker, held at its first row.
  std::shared_ptr<RecordingEngine> startLongJob() {
    // The job has three gated rows and gets no permit here, so callers receive it with no row
    // done. They must call finish() or the wait in TearDown cannot succeed.
    openDocument = allocWithDedicatedZone<Document>();
    openDocument->addLayer(Layer::initWithBitmap(bitmap(0, 4, 8), openDocument.get()));
    auto job = std::make_shared<RecordingEngine>(recorder, "long", 3, true);
    openDocument->addJob(job);
    // EXPECT and not ASSERT, because a fatal assertion returns without a value and this function
    // has to return the job.
    EXPECT_TRUE(recorder.waitFor("long start"));
    return job;
  }
  void finish(const std::shared_ptr<RecordingEngine>& job) {
    // Three permits cover the whole job, even if a test has already given some. The job must not
    // be paused at this point, or the permits will not bring it to its end.
    job->allow(3);
    ASSERT_TRUE(MainLoop::waitUntil([&] { return openDocument->isIdle(); }));
  }

  Recorder recorder;
  std::shared_ptr<Document> openDocument;
};

// Follows one request from reading to answer and compares pointers as well as pixels, since a
// changed copy would look right but break the promise that the same bitmap comes back.
TEST_F(ServiceDocumentTest, TheAnsweredBitmapIsTheOneReadFromThePasteboardChangedInPlace) {
  Pasteboard pasteboard;
  fill(pasteboard, {{NSTIFFPboardType, bitmap(10)->TIFFRepresentation()}});
  auto doc = ServiceDocument::initFromPasteboard(pasteboard);
  ASSERT_TRUE(doc);
  const std::shared_ptr<OBitmap> read = doc->bitmap();
  ASSERT_TRUE(read);
  ASSERT_EQ(doc->pureLayerSet().size(), 1u);
  EXPECT_EQ(doc->pureLayerSet().front()->bitmap(), read);
  EXPECT_TRUE(filledWith(*read, 10));
  // Reading must not leave an allocation zone set, or later bitmaps would be allocated under the
  // setting of this request.
  EXPECT_EQ(OBitmap::allocationZone(), nullptr);

  auto table = Bundle::mainBundle().stringTable("Main");
  ASSERT_TRUE(table);
  EXPECT_EQ(doc->documentName(), table->at("ServicesDocument"));
  EXPECT_FALSE(doc->isVisibleInDocManager());

  std::vector<std::string> posted;
  // The empty name stands for all notifications, and the object limits them to this document, so
  // the list compared below is complete and in order.
  NotificationCenter::defaultCenter().addObserver(this, "", static_cast<const Document*>(doc.get()),
                                                  [&](const Notification& n) { posted.push_back(n.name); });
  const EngineData data = paint(77);
  const std::shared_ptr<OBitmap> answered = doc->applyEngineData(&data);
  // Removed before the checks because the observer writes to the local list by reference.
  NotificationCenter::defaultCenter().removeObserver(this);

  EXPECT_EQ(answered, read);
  EXPECT_TRUE(filledWith(*read, 77));
  const std::vector<std::string> inOrder = {"preLaunchMainThread", "preLaunchExecThread", "runEngine",
                                            "postEndExecThread", "postEndMainThread"};
  EXPECT_EQ(serviceRun().hooks, inOrder);
  EXPECT_FALSE(serviceRun().offMainThread);
  EXPECT_FALSE(serviceRun().hadContext);
  EXPECT_EQ(serviceRun().document, doc.get());
  EXPECT_TRUE(serviceRun().excluded);
  EXPECT_EQ(posted, (std::vector<std::string>{"MayChange", "DidChange", "DocumentIdle"}));
}

TEST_F(ServiceDocumentTest, TheProvidersEntryAnswersTheChangedImageAsTIFF) {
  Pasteboard pasteboard;
  // The 6 by 2 size differs from the 30 by 20 of the PostScript, so the size of the answer shows
  // which of the two was read.
  fill(pasteboard, {{NSTIFFPboardType, bitmap(10, 6, 2)->TIFFRepresentation()},
                    {NSPostScriptPboardType, bytesOf(kEPS)}});  // the TIFF is preferred
  const EngineData data = paint(200);
  const auto tiff = ServiceDocument::processPasteboard(pasteboard, &data);
  ASSERT_TRUE(tiff);
  auto back = OBitmap::imageRepWithTIFFData(tiff->data(), tiff->size());
  ASSERT_TRUE(back);
  EXPECT_EQ(back->pixelsWide(), 6);
  EXPECT_EQ(back->pixelsHigh(), 2);
  EXPECT_TRUE(filledWith(*back, 200));
}

TEST_F(ServiceDocumentTest, PostScriptIsRenderedWhenThereIsNoTIFF) {
  // Rendering PostScript needs Ghostscript, so a machine without it skips the test instead of
  // failing.
  if (QStandardPaths::findExecutable("gs").isEmpty()) GTEST_SKIP() << "gs is not installed";
  Pasteboard pasteboard;
  fill(pasteboard, {{NSPostScriptPboardType, bytesOf(kEPS)}});
  auto doc = ServiceDocument::initFromPasteboard(pasteboard);
  ASSERT_TRUE(doc);
  EXPECT_EQ(doc->bitmap()->pixelsWide(), 30);
  EXPECT_EQ(doc->bitmap()->pixelsHigh(), 20);
}

// Both entries are tried on each kind of bad input, and everything they could have touched is
// compared with its state before.
TEST_F(ServiceDocumentTest, UnreadableDataGivesNoDocumentAndChangesNothing) {
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, std::vector<uint8_t>>> contents;
  };
  const std::vector<Case> cases = {
      {"nothing", {}},
      {"text only", {{"text/plain", bytesOf("hello")}}},
      {"damaged TIFF", {{NSTIFFPboardType, bytesOf(std::string("II*\0garbage", 11))}}},
      {"empty TIFF", {{NSTIFFPboardType, {}}}},
      {"not PostScript", {{NSPostScriptPboardType, bytesOf("no PostScript here")}}},
  };
  const EngineData data = paint(5);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Pasteboard pasteboard;
    fill(pasteboard, c.contents);
    // The state is taken after fill(), so the changes made by setting up the pasteboard are not
    // counted.
    const int changes = pasteboard.changeCount();
    const std::vector<std::string> types = pasteboard.types();
    // Optionals keep a type without data apart from a type whose data is empty, as in the "empty
    // TIFF" case.
    std::vector<std::optional<std::vector<uint8_t>>> before;
    for (const auto& t : types) before.push_back(pasteboard.dataForType(t));

    int posted = 0;
    NotificationCenter::defaultCenter().addObserver(this, "", nullptr, [&](const Notification&) { ++posted; });
    // Two documents bracket the calls and their stamps are compared. If the first has stamp 7 the
    // next must have 8; a document made in between, even one already released, would push it to 9.
    auto first = allocWithDedicatedZone<Document>();
    EXPECT_FALSE(ServiceDocument::initFromPasteboard(pasteboard));
    EXPECT_FALSE(ServiceDocument::processPasteboard(pasteboard, &data));
    auto next = allocWithDedicatedZone<Document>();
    NotificationCenter::defaultCenter().removeObserver(this);

    EXPECT_EQ(next->uniqueStamp(), first->uniqueStamp() + 1);  // no document was made in between
    EXPECT_EQ(posted, 0);
    EXPECT_TRUE(serviceRun().hooks.empty());
    EXPECT_EQ(OBitmap::allocationZone(), nullptr);
    EXPECT_EQ(pasteboard.changeCount(), changes);
    EXPECT_EQ(pasteboard.types(), types);
    for (size_t i = 0; i < types.size(); ++i) EXPECT_EQ(pasteboard.dataForType(types[i]), before[i]);
  }
}

TEST_F(ServiceDocumentTest, ALongJobIsPausedForTheRequestAndResumedAfterIt) {
  auto job = startLongJob();
  Pasteboard pasteboard;
  fill(pasteboard, {{NSTIFFPboardType, bitmap(10)->TIFFRepresentation()}});
  auto doc = ServiceDocument::initFromPasteboard(pasteboard);
  ASSERT_TRUE(doc);

  bool pausedDuringRun = false, workerHeld = false;
  // Starts at -1 so that a hook that was never called cannot pass for the expected zero rows.
  int rowsWhileHeld = -1;
  serviceRun().duringRun = [&] {
    pausedDuringRun = job->isPaused() && job->isSuspended();
    job->allow(1);  // the worker reaches its next row and must wait there
    // The result is stored and checked after the run, so a failed wait does not leave the engine
    // halfway through its hooks.
    workerHeld = recorder.waitFor("long paused");
    rowsWhileHeld = job->rowsDone();
  };
  const EngineData data = paint(33);
  doc->applyEngineData(&data);
  EXPECT_TRUE(pausedDuringRun);
  EXPECT_TRUE(workerHeld);
  EXPECT_EQ(rowsWhileHeld, 0);
  // Checked without waiting, because the flags must be clear by the time applyEngineData returns.
  // The worker itself wakes a little later, hence the wait for "long resumed" below.
  EXPECT_FALSE(job->isPaused());
  EXPECT_FALSE(job->isSuspended());
  EXPECT_FALSE(Scheduler::sharedInstance().threadPool().hasSuspendedLocalEngines());
  ASSERT_TRUE(recorder.waitFor("long resumed"));
  finish(job);
  EXPECT_EQ(job->rowsDone(), 3);
  EXPECT_FALSE(recorder.has("long aborted"));
}

TEST_F(ServiceDocumentTest, NilDataNeitherSuspendsNorResumesAndDataWithoutEngineResumesAllTheSame) {
  auto job = startLongJob();
  Pasteboard pasteboard;
  fill(pasteboard, {{NSTIFFPboardType, bitmap(10)->TIFFRepresentation()}});
  auto doc = ServiceDocument::initFromPasteboard(pasteboard);
  ASSERT_TRUE(doc);
  Scheduler& scheduler = Scheduler::sharedInstance();

  // Suspended already (as by mouse tracking): nil data leaves it so.
  scheduler.suspendAllLocalEngines();
  ASSERT_TRUE(job->isPaused());
  // Without data the call still answers the bitmap, unchanged. Resuming here would end a
  // suspension that someone else had started.
  EXPECT_EQ(doc->applyEngineData(nullptr), doc->bitmap());
  EXPECT_TRUE(filledWith(*doc->bitmap(), 10));
  EXPECT_TRUE(scheduler.threadPool().hasSuspendedLocalEngines());
  EXPECT_TRUE(job->isPaused());
  EXPECT_TRUE(job->isSuspended());

  // Data that gives no engine changes nothing but still resumes.
  for (const char* name : {"NoSuchEngine", "ServiceNotAnEngine"}) {
    SCOPED_TRACE(name);
    // The first pass suspends jobs that are suspended already, and one request still frees them,
    // so suspensions do not nest. The second pass needs the call because the first released them.
    scheduler.suspendAllLocalEngines();
    // The first name is not registered at all; the second is registered but does not derive from
    // Engine. Both must end the same way.
    const EngineData data = named(name);
    EXPECT_EQ(doc->applyEngineData(&data), doc->bitmap());
    EXPECT_TRUE(filledWith(*doc->bitmap(), 10));
    EXPECT_FALSE(scheduler.threadPool().hasSuspendedLocalEngines());
    EXPECT_FALSE(job->isPaused());
  }
  EXPECT_TRUE(serviceRun().hooks.empty());
  finish(job);
}

}  // namespace
