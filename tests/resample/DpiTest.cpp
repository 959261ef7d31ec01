// The resolution and compression modifiers loaded from the built module and
// run as jobs: the transform they leave, undo and redo through their entry,
// refused resolutions, and the entry read back from an archive.
#include "Resample/ResampleParameters.h"
#include "platform/Archiver.h"
#include "raster/UndoEntry.h"
#include "support/ModifierTestSupport.h"
#include "support/ModuleTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace modifiertest;
using namespace resample;

class Dpi : public ::testing::Test {
 protected:
  // Engine data is asked for by root name, and these names are answered by the built modules, so
  // the modules are loaded before each test body runs.
  void SetUp() override { testsupport::sharedManagerWithBuiltModules(); }
};

std::shared_ptr<OBitmap> grey(int w, int h) {
  return bitmapOf(w, h, NSCalibratedRGBColorSpace, false,
                  [](int x, int y) { return std::array<uint8_t, 5>{uint8_t(x), uint8_t(y), 9, 255, 0}; });
}

// The six numbers are two rows of three: elements 0 and 3 are the step for one pixel along x, 1
// and 4 the step along y, and 2 and 5 the translation.
std::array<double, 6> matrixOf(const Layer& layer) {
  std::array<double, 6> m{};
  layer.transform().getMatrix(m.data());
  return m;
}

std::shared_ptr<EngineData> dpiData(double dpi) {
  auto data = EngineData::engineDataForRootName(setdpi::rootName);
  data->setDouble(dpi, dpiKey);
  return data;
}

TEST_F(Dpi, TheLayerTakesTheResolutionKeepingItsAngleAndCentre) {
  for (double dpi : {150.0, 0.0}) {  // 0: the layer's own resolution
    SCOPED_TRACE(dpi);
    ModifierDocument d(grey(30, 20));
    HVAffineTransform placed = HVAffineTransform::translationTransform(40, 10);
    placed.appendRotateBy(M_PI / 6);
    placed.appendScaleBy(2.0, 0.5);  // unequal: the new scale is equal on both axes
    d.layer().setTransform(placed);
    // Read after setTransform, since the layer's resolution follows from its placement.
    const double target = dpi > 0 ? dpi : d.layer().dpi();
    const auto before = matrixOf(d.layer());
    const QPointF centre = d.layer().centerPoint();
    const auto bitmap = d.layer().bitmap();
    ASSERT_TRUE(d.run(*dpiData(target)));
    const auto m = matrixOf(d.layer());
    // One pixel is 72 / dpi points long, 0.48 at 150 dpi. Both columns must have this length, so
    // the unequal scales 2 and 0.5 are gone.
    EXPECT_NEAR(std::hypot(m[0], m[3]), 72 / target, 1e-9);
    EXPECT_NEAR(std::hypot(m[1], m[4]), 72 / target, 1e-9);
    EXPECT_NEAR(std::atan2(m[3], m[0]), M_PI / 6, 1e-9);
    EXPECT_NEAR(d.layer().dpi(), target, 1e-6);
    EXPECT_NEAR(d.layer().centerPoint().x(), centre.x(), 1e-4);
    EXPECT_NEAR(d.layer().centerPoint().y(), centre.y(), 1e-4);
    EXPECT_EQ(d.layer().bitmap(), bitmap);  // the pixels stay
    EXPECT_EQ(d.undoLevels(), 1u);
    EXPECT_EQ(d.doc().undoHistory().undoLevels().front()->title(), "DpiUndoEntry");
    d.doc().undo();
    // Compared exactly, without a tolerance: undo and redo have to put back the stored matrices,
    // and a matrix worked out again could differ in its last bits.
    EXPECT_EQ(matrixOf(d.layer()), before);
    d.doc().redo();
    EXPECT_EQ(matrixOf(d.layer()), m);
  }
}

TEST_F(Dpi, AResolutionOfZeroOrLessIsRefused) {
  // NaN fails every ordered comparison, so a plain test for dpi <= 0 would let it pass.
  for (double dpi : {0.0, -1.0, std::nan(""), -HUGE_VAL}) {
    ModifierDocument d(grey(10, 10));
    const auto before = matrixOf(d.layer());
    // A refused resolution does not make the run fail: it returns true, and the refusal shows only
    // in the unchanged matrix and the missing undo step.
    ASSERT_TRUE(d.run(*dpiData(dpi)));
    EXPECT_EQ(matrixOf(d.layer()), before);
    EXPECT_EQ(d.undoLevels(), 0u);
  }
}

TEST_F(Dpi, CompressionIsSetOnTheBitmapAndTakenBackByUndo) {
  ModifierDocument d(grey(10, 10));
  // Start values that differ from the new ones in both code and factor, so an undo that restored
  // just one of them would be noticed.
  d.bitmap().setCompression(32773, 0);
  auto data = EngineData::engineDataForRootName(setcompression::rootName);
  data->setInt(6, setcompression::methodKey);
  data->setDouble(40, setcompression::factorKey);
  ASSERT_TRUE(d.run(*data));
  auto compressionOf = [&] {
    int code = 0;
    float factor = 0;
    d.bitmap().getCompression(&code, &factor);
    return std::pair{code, factor};
  };
  EXPECT_EQ(compressionOf(), (std::pair{6, 40.0f}));
  d.doc().undo();
  EXPECT_EQ(compressionOf(), (std::pair{32773, 0.0f}));
  d.doc().redo();
  EXPECT_EQ(compressionOf(), (std::pair{6, 40.0f}));
}

TEST_F(Dpi, TheEntryReadsBackAsWritten) {
  ModifierDocument d(grey(10, 10));
  // Values unlike each other for compression and scale, so fields swapped or dropped in the
  // archive would not go unnoticed.
  d.bitmap().setCompression(5, 2.5f);
  d.layer().setTransform(HVAffineTransform::scaleTransform(0.5, 0.25));
  ASSERT_TRUE(d.run(*dpiData(300)));
  const auto& entry = d.doc().undoHistory().undoLevels().front();
  const std::vector<uint8_t> data = Archiver::archivedDataWithRootObject(entry);
  ASSERT_FALSE(data.empty());
  // Asked for by the base type; the title below shows that the derived entry came back.
  auto copy = Unarchiver::unarchiveObjectWithData<UndoEntry>(data);
  ASSERT_TRUE(copy);
  EXPECT_EQ(copy->title(), "DpiUndoEntry");
  EXPECT_EQ(copy->size(), 64);
  // The layer, the matrix, the code and the factor, in that order, again.
  EXPECT_EQ(Archiver::archivedDataWithRootObject(copy), data);
  // A damaged archive is nil.
  EXPECT_FALSE(Unarchiver::unarchiveObjectWithData<UndoEntry>(std::vector<uint8_t>(data.begin(), data.end() - 3)));
}

}  // namespace
