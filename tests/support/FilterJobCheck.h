#pragma once
// A filter applied the way the action manager applies it: new data for the
// root with its defaults, the engine the data names, one job of an open
// document; the layer then holds the action's own rows over the original
// pixels (no selection, full intensity), as one undo step that undo takes
// back.
#include "engine/ActionJobFixtures.h"
#include "engine/core/ActionData.h"
#include "engine/jobs/Scheduler.h"
#include "platform/UserDefaults.h"
#include "support/FilterRows.h"

#include <gtest/gtest.h>

#include <functional>

namespace filtertest {

class FilterJob : public actionjob::ActionJobTest {
 protected:
  static constexpr int kW = 23, kH = 17;
  void SetUp() override {
    Scheduler::sharedInstance().threadPool().setThreadLimit(2);
    UserDefaults::standardUserDefaults().setInteger(1, "bWrap");
    auto b = HVBitmap::initWithBitmapDataPlanes<OBitmap>(nullptr, kW, kH, 8, 4, true, false, NSDeviceRGBColorSpace);
    source = noiseImage(kW, kH, false, 41u, true);
    // Soft gradients beside the noise, so every filter changes something.
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW / 2; ++x) source->set(x, y, {x * 20, y * 15, 100 + (x & 1), 255});
    for (int y = 0; y < kH; ++y) b->putRGBAPixel(reinterpret_cast<RGBAPixel*>(source->at(0, y)), 0, y, kW);
    setUpDocument("F", b);
  }
  void TearDown() override {
    ASSERT_TRUE(jobtest::MainLoop::waitUntil([] { return !Scheduler::sharedInstance().isBusy(); }));
    doc->close();
    UserDefaults::standardUserDefaults().removeObjectForKey("bWrap");
  }
  std::vector<uint8_t> layerBytes() {
    std::vector<uint8_t> bytes(size_t(kW * kH * 4));
    for (int y = 0; y < kH; ++y)
      layer->bitmap()->getRGBAPixel(reinterpret_cast<RGBAPixel*>(bytes.data() + size_t(y * kW * 4)), 0, y, kW);
    return bytes;
  }
  // Runs the root's defaults as a job and checks the result and its undo.
  void checkRoot(const std::string& root, const std::string& title) {
    SCOPED_TRACE(root);
    auto data = ActionData::engineDataForRootName(root);
    ASSERT_TRUE(data);
    data->setTitle(title);
    const std::vector<uint8_t> want = rawRows(data, source, 1);
    const std::vector<uint8_t> original = layerBytes();
    ASSERT_EQ(original, source->bytes());
    auto engine = data->engineForLevel(1);
    ASSERT_TRUE(engine);
    engine->setContext(view.get());
    engine->setDocument(doc.get());
    const size_t levels = doc->undoHistory().undoLevels().size();
    run(engine);
    EXPECT_NE(want, original) << "the defaults change nothing here";
    const std::vector<uint8_t> got = layerBytes();
    size_t wrong = 0, first = got.size();
    for (size_t i = 0; i < got.size(); ++i)
      if (got[i] != want[i]) wrong++, first = std::min(first, i);
    EXPECT_EQ(wrong, 0u) << "first at pixel " << first / 4 << " channel " << first % 4 << ": "
                         << (first < got.size() ? int(got[first]) : -1) << " instead of "
                         << (first < got.size() ? int(want[first]) : -1) << ", source "
                         << (first < got.size() ? int(original[first]) : -1);
    ASSERT_EQ(doc->undoHistory().undoLevels().size(), levels + 1);
    EXPECT_EQ(doc->undoHistory().undoLevels().back()->title(), title);
    doc->undo();
    EXPECT_EQ(layerBytes(), original);
  }
  std::shared_ptr<RowImage> source;
};

}  // namespace filtertest
