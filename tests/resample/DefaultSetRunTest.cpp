// Every modifier entry of the expert set, read from its file and handed to
// the document manager for an open document, as the action manager's run
// does: each runs as one job that leaves one undo step, and undo gives the
// layer back.
#include "app/documents/DocMgr.h"
#include "engine/core/EngineData.h"
#include "support/ModifierTestSupport.h"
#include "support/ModuleTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using namespace modifiertest;
namespace fs = std::filesystem;

TEST(DefaultSetRun, EachModifierOfTheExpertSetIsOneUndoableJob) {
  testsupport::sharedManagerWithBuiltModules();
  DocMgr documents;  // the application's one manager
  ASSERT_EQ(DocMgr::sharedInstance(), &documents);
  const fs::path expert = fs::path(ORVELLA_TEST_SOURCE_DIR) / "../resources/Library/Catalogues/Expert.omx3";
  std::vector<fs::path> entries;
  for (const char* module : {"Resample.omx3", "Reduction.omx3"})
    for (const auto& item : fs::directory_iterator(expert / module))
      if (item.path().extension() == ".ovengine") entries.push_back(item.path());
  ASSERT_EQ(entries.size(), 8u);
  for (const fs::path& path : entries) {
    SCOPED_TRACE(path.filename().string());
    auto data = EngineData::engineDataFromFile(path.string());
    auto source = bitmapOf(64, 48, NSCalibratedRGBColorSpace, true, [](int x, int y) {
      return std::array<uint8_t, 5>{uint8_t(x * 4), uint8_t(y * 5), uint8_t(x ^ y), 255, 0};
    });
    ModifierDocument d(source);
    auto view = docsupport::ViewMakerScope::made.back().lock();
    ASSERT_TRUE(view);
    view->mainLayer = d.layerPointer();  // the window's main layer
    const auto idle = std::count(d.events().begin(), d.events().end(), "D DocumentIdle");
    documents.processEngine({d.doc().shared_from_this()}, data);
    ASSERT_TRUE(MainLoop::waitUntil(
        [&] { return std::count(d.events().begin(), d.events().end(), "D DocumentIdle") > idle; }));
    EXPECT_EQ(d.undoLevels(), 1u);
    d.doc().undo();
    EXPECT_EQ(d.layer().bitmap().get(), source.get());
  }
}

}  // namespace
