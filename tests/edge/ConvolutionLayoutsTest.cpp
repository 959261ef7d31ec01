// The convolution over the layouts it computes in directly (8-bit RGB
// without alpha, meshed and planar) gives the bytes of the general path
// through straight RGBA pixels: kernels of every form (16- and 32-bit sums,
// the 64-bit one, a bias, negative weights), every channel choice, every
// edge mode, whole and partial selections, rows wider than a strip; run as
// the engine runs it, the bitmap its own source inside an undo operation.
#include "Edge/ConvolutionParameters.h"
#include "document/masks/Mask.h"
#include "engine/core/Action.h"
#include "engine/core/ActionData.h"
#include "platform/ClassRegistry.h"
#include "platform/Color.h"
#include "platform/UserDefaults.h"
#include "raster/BitmapUndoEntry.h"
#include "raster/OBitmap.h"
#include "support/Bitmaps.h"
#include "support/ModuleTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

using testsupport::BitmapLayout;
using testsupport::layoutOf;

// Counts the RGB8 runs read from it.
class CountingBitmap : public OBitmap {
 public:
  using OBitmap::OBitmap;
  void getRGB8Pixel(RGB8Pixel* pixels, int x, int y, int count) override {
    ++rgb8Reads;
    OBitmap::getRGB8Pixel(pixels, x, y, count);
  }
  int rgb8Reads = 0;
};

// Columns 2 … w − 3 of rows 1 … h − 2; every third row has a weight of 100
// in every fourth column, so runs of both paths meet in one run.
class StripedMask : public Mask {
 public:
  StripedMask(int w, int h) : Mask(2, 1, w - 4, h - 2) {}
  void getSpan(unsigned char* buffer, int x, int y, int count) const override {
    for (int i = 0; i < count; ++i) buffer[i] = y % 3 == 1 && (x + i) % 4 == 0 ? 100 : 255;
  }
};

struct Kernel {
  const char* name;
  std::vector<std::vector<int>> rows;  // from the top, centred in the 9 × 9 grid
  int denominator;
  double bias;
};

const std::vector<Kernel>& kernels() {
  static const std::vector<Kernel> all = {
      {"binomial", {{1, 2, 1}, {2, 4, 2}, {1, 2, 1}}, 16, 0.0},
      {"edges", {{0, -1, 0}, {-1, 4, -1}, {0, -1, 0}}, 1, 0.5},
      {"lopsided", {{0, 0, 0, 0, 0}, {3, -2, 0, 5, 1}, {0, 0, 0, 0, 0}}, 7, -0.1},
      {"wide sums", {{300, 200, 300}, {200, 900, 200}, {300, 200, 300}}, 2900, 0.0},
      {"huge weights", {{0, 0, 0}, {70000, -1, 70000}, {0, 0, 0}}, 140000, 0.2},
  };
  return all;
}

std::shared_ptr<ActionData> dataFor(const Kernel& k, bool chroma, bool alpha) {
  auto data = ActionData::engineDataForRootName(convolution::rootName);
  convolution::writeDefaults(*data);
  int grid[9][9] = {};
  const int size = int(k.rows.size());
  for (int r = 0; r < size; ++r) {
    const int width = int(k.rows[size_t(r)].size());
    for (int c = 0; c < width; ++c)
      grid[convolution::kCentre - size / 2 + r][convolution::kCentre - width / 2 + c] = k.rows[size_t(r)][size_t(c)];
  }
  for (int r = 0; r < 9; ++r)
    for (int c = 0; c < 9; ++c) data->setInt(grid[r][c], convolution::matrixKey(r, c));
  data->setInt(k.denominator, convolution::denominatorKey);
  data->setDouble(k.bias, convolution::biasKey);
  data->setBool(chroma, convolution::chromaKey);
  data->setBool(alpha, convolution::alphaKey);
  return data;
}

struct Outcome {
  std::vector<std::vector<uint8_t>> after;
  int rgb8Reads = 0;
};

Outcome runOnce(const BitmapLayout& layout, int w, int h, const std::shared_ptr<ActionData>& data, int wrapMode,
                bool partial, bool fast) {
  std::mt19937 rng(9);
  auto bitmap = testsupport::makeRandomBitmap<CountingBitmap>(layout, w, h, rng);
  const auto before = testsupport::planeContents(*bitmap);
  UserDefaults::standardUserDefaults().setInteger(wrapMode, "bWrap");
  auto action = ClassRegistry::shared().create<Action>("ConvolutionAction");
  Outcome out;
  if (!action) return out;
  action->initWithEngineData(data);
  action->setSource(bitmap);
  action->setDestination(bitmap);
  if (partial) action->setMask(std::make_shared<StripedMask>(w, h));
  action->setFastPathsAllowed(fast);
  bitmap->beginOperation();
  action->preLaunchMainThread();
  action->preLaunchExecThread();
  for (int y = partial ? 1 : 0; y < (partial ? h - 1 : h); ++y) action->compositeRow(y);
  action->postEndExecThread();
  action->postEndMainThread();
  UserDefaults::standardUserDefaults().removeObjectForKey("bWrap");
  out.after = testsupport::planeContents(*bitmap);
  out.rgb8Reads = bitmap->rgb8Reads;
  if (auto entry = bitmap->endOperation()) entry->swapShards();
  EXPECT_TRUE(testsupport::planeContents(*bitmap) == before) << "undo gives back the bitmap";
  return out;
}

class ConvolutionLayouts : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(testsupport::loadBuiltModule("Edge")); }
};

TEST_F(ConvolutionLayouts, RGB8RowsGiveTheBytesOfStraightRows) {
  const BitmapLayout layouts[] = {layoutOf(NSDeviceRGBColorSpace, 8, false, false),
                                  layoutOf(NSCalibratedRGBColorSpace, 8, false, true),
                                  layoutOf(NSDeviceRGBColorSpace, 8, true, false)};
  const struct {
    bool chroma, alpha;
  } channels[] = {{true, false}, {true, true}, {false, true}};
  const struct {
    int w, h;
  } sizes[] = {{23, 11}, {600, 4}};
  for (const BitmapLayout& layout : layouts)
    for (const Kernel& k : kernels())
      for (const auto& ch : channels)
        for (int wrap : {0, 1, 2})
          for (bool partial : {false, true})
            for (const auto& size : sizes) {
              SCOPED_TRACE(layout.describe() + " " + k.name + (ch.chroma ? " colours" : "") + (ch.alpha ? " alpha" : "") +
                           " wrap " + std::to_string(wrap) + (partial ? " partial" : "") + " width " +
                           std::to_string(size.w));
              const auto data = dataFor(k, ch.chroma, ch.alpha);
              const Outcome fast = runOnce(layout, size.w, size.h, data, wrap, partial, true);
              const Outcome general = runOnce(layout, size.w, size.h, data, wrap, partial, false);
              ASSERT_FALSE(fast.after.empty());
              EXPECT_TRUE(fast.after == general.after);
              EXPECT_EQ(general.rgb8Reads, 0);
              const bool rgb8 = !layout.alpha && ch.chroma && (!layout.planar || !ch.alpha);
              EXPECT_EQ(fast.rgb8Reads > 0, rgb8);
            }
}

}  // namespace
