// The row pipeline's shortcuts give the bytes of its general path: rows the
// blend would keep are written straight back, and actions accepting an
// RGB8 layout compute such rows in it. Every layout, intensity, mask,
// operator and filter of the table runs twice, once with the shortcuts
// and once forced through the general path, over a bitmap that is its own
// source and destination inside an undo operation, as the engine runs it.
#include "document/masks/Mask.h"
#include "engine/ActionFixtures.h"
#include "engine/core/Action.h"
#include "engine/core/ActionData.h"
#include "platform/Color.h"
#include "raster/BitmapUndoEntry.h"
#include "raster/OBitmap.h"
#include "support/Bitmaps.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

using testsupport::BitmapLayout;
using testsupport::layoutOf;

// Changes every colour by its place; in place (from the row it is handed,
// keeping alpha) or from the place alone (alpha too). Accepts the RGB8
// layouts where it computes the same colours and counts its RGB8 runs: a
// planar bitmap stores the colours of the RGBA path premultiplied by the
// result's alpha, so only in place does it accept that one.
class PlaceAction : public Action {
 public:
  explicit PlaceAction(bool inPlace) : inPlace_(inPlace) {}
  void initWithEngineData(const std::shared_ptr<ActionData>& data) override {
    Action::initWithEngineData(data);
    wantsRow = inPlace_;
  }
  bool acceptsRGB8Layout(RGB8Layout layout) override { return layout == RGB8Layout::Meshed || inPlace_; }
  void getRGBAPixel(RGBAPixel* p, int x, int y, int count) override { change(reinterpret_cast<uint8_t*>(p), 4, 3, x, y, count); }
  void getCMYKAPixel(CMYKAPixel* p, int x, int y, int count) override {
    change(reinterpret_cast<uint8_t*>(p), 5, 4, x, y, count);
  }
  void getRGB8Pixel(RGB8Pixel* p, int x, int y, int count) override {
    ++rgb8Runs;
    change(reinterpret_cast<uint8_t*>(p), 3, 3, x, y, count);
  }
  int rgb8Runs = 0;

 private:
  void change(uint8_t* p, int size, int colours, int x, int y, int count) const {
    for (int i = 0; i < count; ++i, p += size) {
      const int at = (x + i) * 7 + y * 13;
      for (int c = 0; c < size; ++c) {
        const int base = inPlace_ ? p[c] * 3 : 40 * c;
        p[c] = static_cast<uint8_t>(c < colours ? base + at : inPlace_ ? p[c] : 255 - (at % 5) * 40);
      }
    }
  }
  bool inPlace_;
};

std::shared_ptr<ActionData> dataWith(int compositing, int filtering, double intensity) {
  auto data = ActionData::engineDataForRootName("Test");
  data->setCompositing(ActionData::compositingNameForTag(compositing));
  data->setFiltering(ActionData::filteringNameForTag(filtering));
  data->setIntensity(intensity);
  return data;
}

constexpr int kW = 19, kH = 7;

enum class MaskKind { None, Whole, Inner, Weights };

std::shared_ptr<Mask> maskOf(MaskKind kind) {
  switch (kind) {
    case MaskKind::Whole:
      return std::make_shared<Mask>(0, 0, kW, kH);
    case MaskKind::Inner:  // fully selected rows 2 … 4 of columns 3 … 14
      return std::make_shared<Mask>(3, 2, 12, 3);
    case MaskKind::Weights: {
      std::vector<uint8_t> w(kW);
      for (int i = 0; i < kW; ++i) w[size_t(i)] = static_cast<uint8_t>(i < 4 ? 255 : i * 41);
      return std::make_shared<action_fixtures::TableMask>(0, kW, w);
    }
    default:
      return nullptr;
  }
}

struct Outcome {
  std::vector<std::vector<uint8_t>> after, undone;
  int rgb8Runs = 0;
};

Outcome runOnce(const BitmapLayout& layout, bool inPlace, int compositing, int filtering, double intensity,
            MaskKind maskKind, bool fast) {
  std::mt19937 rng(5);
  auto bitmap = testsupport::makeRandomBitmap<OBitmap>(layout, kW, kH, rng);
  const auto before = testsupport::planeContents(*bitmap);
  PlaceAction action(inPlace);
  action.initWithEngineData(dataWith(compositing, filtering, intensity));
  action.setSource(bitmap);
  action.setDestination(bitmap);
  action.setMask(maskOf(maskKind));
  action.setFastPathsAllowed(fast);
  bitmap->beginOperation();
  action.preLaunchMainThread();
  action.preLaunchExecThread();
  const int y0 = maskKind == MaskKind::Inner ? 2 : 0, y1 = maskKind == MaskKind::Inner ? 4 : kH - 1;
  for (int y = y0; y <= y1; ++y) action.compositeRow(y);
  action.postEndExecThread();
  action.postEndMainThread();
  Outcome run;
  run.after = testsupport::planeContents(*bitmap);
  auto entry = bitmap->endOperation();
  if (entry) entry->swapShards();
  run.undone = testsupport::planeContents(*bitmap);
  EXPECT_EQ(run.undone, before) << "undo gives back the bitmap";
  run.rgb8Runs = action.rgb8Runs;
  return run;
}

TEST(ActionFastPaths, GiveTheBytesOfTheGeneralPath) {
  const BitmapLayout layouts[] = {
      layoutOf(NSDeviceRGBColorSpace, 8, false, false),  layoutOf(NSCalibratedRGBColorSpace, 8, true, false),
      layoutOf(NSDeviceRGBColorSpace, 8, false, true),   layoutOf(NSDeviceRGBColorSpace, 8, true, true),
      layoutOf(NSCalibratedWhiteColorSpace, 8, false, false), layoutOf(NSDeviceCMYKColorSpace, 8, false, false),
      layoutOf(NSDeviceCMYKColorSpace, 8, true, false)};
  const MaskKind masks[] = {MaskKind::None, MaskKind::Whole, MaskKind::Inner, MaskKind::Weights};
  for (const BitmapLayout& layout : layouts)
    for (bool inPlace : {true, false})
      for (int compositing : {6, 0, 7, 11})
        for (int filtering : {11, 0, 6})
          for (double intensity : {1.0, 0.5, 2.0})
            for (MaskKind mask : masks) {
              SCOPED_TRACE(layout.describe() + (inPlace ? " in place" : "") + " operator " +
                           std::to_string(compositing) + " filter " + std::to_string(filtering) + " intensity " +
                           std::to_string(intensity) + " mask " + std::to_string(int(mask)));
              const Outcome fast = runOnce(layout, inPlace, compositing, filtering, intensity, mask, true);
              const Outcome general = runOnce(layout, inPlace, compositing, filtering, intensity, mask, false);
              EXPECT_TRUE(fast.after == general.after);
              EXPECT_EQ(general.rgb8Runs, 0);
              // Rows of 8-bit RGB without alpha that the blend keeps go through RGB8.
              const bool rgb8 = layout.spp == 3 && layout.bps == 8 && !layout.isCMYK();
              const bool kept = compositing == 6 && filtering == 11 && intensity >= 1.0;
              const int selectedRows = mask == MaskKind::Weights ? 0 : mask == MaskKind::Inner ? 3 : kH;
              const bool accepted = !layout.planar || inPlace;
              EXPECT_EQ(fast.rgb8Runs, rgb8 && kept && accepted ? selectedRows : 0);
            }
}

}  // namespace
