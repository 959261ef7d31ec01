// The Geometry actions as the action manager runs them: a job on an open
// document, one undo step; a mapping that cannot be solved changes nothing.
#include "GeometryTestSupport.h"
#include "document/DocumentTestSupport.h"
#include "engine/JobTestSupport.h"
#include "engine/core/Engine.h"
#include "engine/jobs/Scheduler.h"
#include "kit/MemoryManagement.h"
#include "platform/Color.h"
#include "support/Bitmaps.h"

namespace {

using jobtest::MainLoop;

// Gives each test an open document named G with one view and a single 9 x 9 RGB layer of
// repeatable random pixels. Notifications are collected in events, which is how runJob learns that
// a job has ended.
class GeometryJobs : public ::testing::Test {
 protected:
  void SetUp() override {
    testsupport::sharedManagerWithBuiltModules();
    doc = allocWithDedicatedZone<Document>();
    doc->setDocumentName("G");
    doc->spawnView();
    notifications.onPost = [](const std::string&, const Notification&) { MainLoop::poke(); };
    notifications.watch(static_cast<const Document*>(doc.get()), "G");
    std::mt19937 rng(3);
    bitmap = testsupport::makeRandomBitmap<OBitmap>(testsupport::layoutOf(NSDeviceRGBColorSpace, 8, false, false), 9,
                                                    9, rng);
    layer = Layer::initWithBitmap(bitmap, doc.get());
    doc->addLayer(layer);
  }
  void TearDown() override {
    // The scheduler must be idle before the document closes, or a job could still be working on
    // it.
    MainLoop::waitUntil([] { return !Scheduler::sharedInstance().isBusy(); });
    doc->close();
  }

  // Runs one job to its end. A failed ASSERT leaves only this helper, so the calling test carries
  // on after it.
  void runJob(const std::shared_ptr<ActionData>& data) {
    auto engine = data->engineForLevel(1);
    ASSERT_TRUE(engine);
    engine->setDocument(doc.get());
    // Counted before the job is added: idle notices from earlier work are already in the list, and
    // only a further one means this job is done.
    const auto idle = std::count(events.begin(), events.end(), "G DocumentIdle");
    doc->addJob(engine);
    ASSERT_TRUE(MainLoop::waitUntil([&] { return std::count(events.begin(), events.end(), "G DocumentIdle") > idle; }));
  }

  // Declared ahead of the two helpers below, which keep pointers to these vectors; members are
  // destroyed in reverse order, so the vectors outlive them.
  std::vector<std::string> log, events;
  docsupport::ViewMakerScope views{&log};
  docsupport::NotificationLog notifications{&events};
  std::shared_ptr<Document> doc;
  std::shared_ptr<OBitmap> bitmap;
  std::shared_ptr<Layer> layer;
};

TEST_F(GeometryJobs, AQuarterTurnIsOneUndoStep) {
  const auto before = testsupport::planeContents(*bitmap);
  std::vector<RGBAPixel> corner(1), turned(1);
  // On the 9 x 9 layer (8, 4) is 4 columns right of the centre (4, 4). A quarter turn makes that 4
  // rows up, (4, 8), as row numbers grow upwards.
  layer->bitmap()->getRGBAPixel(corner.data(), 8, 4, 1);
  auto data = geotest::dataFor("Rotate");
  data->setDouble(90, "Angle");
  data->setBoundsType("Layer");
  runJob(data);
  // The pixel right of the centre is now above it.
  layer->bitmap()->getRGBAPixel(turned.data(), 4, 8, 1);
  EXPECT_EQ(std::memcmp(corner.data(), turned.data(), sizeof(RGBAPixel)), 0);
  ASSERT_TRUE(doc->canUndo());
  doc->undo();
  // A single undo must bring back every plane, which shows that the job left no second step
  // behind.
  EXPECT_EQ(testsupport::planeContents(*layer->bitmap()), before);
}

TEST_F(GeometryJobs, AnUnsolvableMappingOrABrokenFormulaMakesNoJob) {
  auto three = geotest::dataFor("ThreePointMapping");
  three->setDouble(50, "PointU1");
  three->setDouble(50, "PointV1");
  three->setDouble(100, "PointU2");
  three->setDouble(100, "PointV2");  // three destinations on one line
  auto four = geotest::dataFor("FourPointMapping");
  // Three of the four destinations fall together at (0, 0), so there is no quadrilateral to map
  // onto.
  for (const char* key : {"PointU1", "PointV1", "PointU2", "PointV2", "PointU3", "PointV3"}) four->setDouble(0, key);
  auto formula = geotest::dataFor("DistortFunction");
  formula->setObject(PlistValue(std::string("x *")), "Function1");
  // The refusal comes as a null engine, before anything could be added to a document.
  for (const auto& data : {three, four, formula}) EXPECT_FALSE(data->engineForLevel(1)) << *data->module();
  // Their defaults are fine.
  for (const char* root : {"ThreePointMapping", "FourPointMapping", "DistortFunction"})
    EXPECT_TRUE(geotest::dataFor(root)->engineForLevel(1)) << root;
}

}  // namespace
