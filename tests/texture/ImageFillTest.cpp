// The image and tile fills: placement by alignment, the image's printed
// size kept across resolutions, repeating or transparency around it, where
// a relative or tilde path is looked for, the source's own pixels without
// an image, and the tile offsets from a click.
#include <gtest/gtest.h>

#include <QLineEdit>

#include <filesystem>
#include <fstream>

#include "Texture/ImageAction.h"
#include "Texture/TileAction.h"
#include "Texture/TileInterface.h"
#include "TextureSupport.h"
#include "kit/LibraryPaths.h"
#include "platform/Color.h"
#include "platform/Pasteboard.h"
#include "raster/OBitmap.h"
#include "support/Bitmaps.h"
#include "support/ModuleTestSupport.h"

namespace {

using namespace texturetest;
namespace fs = std::filesystem;

// These tests share the images folder and the general pasteboard. Each picture is written under a
// name of its own, and a test that depends on the pasteboard sets its contents first, so the tests
// do not rely on their order.
class ImageFills : public ::testing::Test {
 protected:
  void SetUp() override { testsupport::sharedManagerWithBuiltModules(); }
};

// An RGBA picture of w × h at a resolution, written as TIFF to the path.
std::shared_ptr<OBitmap> writePicture(const fs::path& path, int w, int h, double dpi) {
  auto picture = testsupport::patternBitmap(NSDeviceRGBColorSpace, 8, true, w, h, 5);
  for (int y = 0; y < h; ++y)  // opaque, so the comparison needs no alpha weighting
    for (int x = 0; x < w; ++x) picture->planes()[0][size_t((y * w + x) * 4 + 3)] = 255;
  picture->setDpi(dpi);
  fs::create_directories(path.parent_path());
  const std::vector<uint8_t> tiff = picture->TIFFRepresentation();
  // The stream is a temporary that closes at the end of this statement, so the file is complete
  // before it is read back below.
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(tiff.data()), std::streamsize(tiff.size()));
  // Returning the decoded file, not the bitmap in memory, lets a test compare the fill with the
  // pixels as stored.
  return OBitmap::imageRepWithContentsOfFile<OBitmap>(path.string());
}

std::shared_ptr<ActionData> imageData(const std::string& file, int align, bool repeat) {
  auto data = dataFor("Image");
  // The path is stored as given. It is the action that turns a relative or tilde path into a full
  // one.
  data->setObject(PlistValue(file), "ImageFile");
  data->setInt(align, "Alignment");
  data->setBool(repeat, "RepeatPattern");
  return data;
}

TEST_F(ImageFills, AlignmentPlacesTheImagesOrigin) {
  writePicture(fs::path(imagePath()) / "square.tiff", 100, 100, 72);
  // The free space is 300 - 100 = 200 across and 200 - 100 = 100 down. Alignment 4 takes half of
  // each, 2 all of the width, 6 all of the height and 8 both.
  const struct {
    int align, x, y;
  } cases[] = {{0, 0, 0}, {4, 100, 50}, {8, 200, 100}, {2, 200, 0}, {6, 0, 100}};
  for (const auto& c : cases) {
    auto run = generate<ImageAction>(imageData("square.tiff", c.align, false), std::make_shared<Image>(300, 200, false));
    ASSERT_TRUE(run.action->tile) << "the picture is read from the images folder";
    EXPECT_EQ(run.action->dx, c.x) << c.align;
    EXPECT_EQ(run.action->dy, c.y) << c.align;
  }
}

TEST_F(ImageFills, PixelsAreTheImageAtItsPlaceRepeatedOrClearAround) {
  auto picture = writePicture(fs::path(imagePath()) / "small.tiff", 7, 5, 72);
  std::vector<RGBAPixel> row(7);
  for (bool repeat : {false, true})
    for (int align : {0, 4, 8}) {
      SCOPED_TRACE(std::to_string(align) + (repeat ? " repeated" : ""));
      auto run = generate<ImageAction>(imageData("small.tiff", align, repeat), std::make_shared<Image>(19, 12, false));
      // The offsets are taken from the action, so this test checks the pixels relative to the
      // placement and leaves the placement itself to the alignment test.
      const int dx = run.action->dx, dy = run.action->dy;
      for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 19; ++x) {
          int u = x - dx, v = y - dy;
          // This has to be decided before the wrap below, which would bring any u and v into
          // range.
          const bool inside = u >= 0 && u < 7 && v >= 0 && v < 5;
          // The C++ remainder keeps the sign of its left operand, hence the added period. With dx
          // = 12, x = 0 gives u = -12, a remainder of -5, and finally column 2.
          if (repeat) u = ((u % 7) + 7) % 7, v = ((v % 5) + 5) % 5;
          // Value initialisation gives the transparent pixel expected around an image that does
          // not repeat.
          action_fixtures::Px expected{};
          if (inside || repeat) {
            picture->getRGBAPixel(row.data(), 0, v, 7);
            expected = {row[size_t(u)].r, row[size_t(u)].g, row[size_t(u)].b, row[size_t(u)].a, 0};
          }
          EXPECT_EQ(run.out->pixel(x, y), expected) << x << "," << y;
        }
    }
}

TEST_F(ImageFills, TheImageKeepsItsPrintedSize) {
  // 144 dpi on a 72 dpi layer: two image pixels a layer pixel.
  writePicture(fs::path(imagePath()) / "fine.tiff", 40, 20, 144);
  auto run = generate<ImageAction>(imageData("fine.tiff", 0, false), std::make_shared<Image>(30, 16, false));
  // sx counts image pixels per layer pixel: 144 / 72 = 2.
  EXPECT_NEAR(run.action->sx, 2.0, 1e-9);
  int covered = 0;
  // The picture covers 10 layer rows, so row 3 crosses it. Alpha above zero marks a covered pixel,
  // and the tolerance of one allows for a resampled edge.
  for (int x = 0; x < 30; ++x) covered += run.out->at(x, 3)[3] > 0;
  EXPECT_NEAR(covered, 20, 1) << "40 image pixels cover 20 layer pixels";
  // And the other way: 36 dpi doubles it.
  writePicture(fs::path(imagePath()) / "coarse.tiff", 10, 6, 36);
  // 10 by 6 pixels at 36 dpi print as 20 by 12 on the 72 dpi layer, so the expected width is again
  // 20.
  auto coarse = generate<ImageAction>(imageData("coarse.tiff", 0, false), std::make_shared<Image>(30, 16, false));
  int wide = 0;
  for (int x = 0; x < 30; ++x) wide += coarse.out->at(x, 3)[3] > 0;
  EXPECT_NEAR(wide, 20, 1);
}

TEST_F(ImageFills, WhereTheFileIsLookedFor) {
  const fs::path home = testsupport::makeTempDir("home");
  const char* oldHome = std::getenv("HOME");
  // HOME points to a temporary folder before any tilde path is resolved, so b.tiff is written and
  // found there and not in the real home.
  setenv("HOME", home.c_str(), 1);
  EXPECT_EQ(ImageAction::resolvedPath("pics/a.tiff"), imagePath() + "/pics/a.tiff");
  EXPECT_EQ(ImageAction::resolvedPath("~/b.tiff"), (home / "b.tiff").string());
  // An absolute path passes through unchanged. Only strings are compared, so this file need not
  // exist.
  EXPECT_EQ(ImageAction::resolvedPath("/tmp/c.tiff"), "/tmp/c.tiff");
  writePicture(fs::path(imagePath()) / "pics" / "a.tiff", 3, 3, 72);
  writePicture(home / "b.tiff", 4, 4, 72);
  // Loading through the action shows that it looks in the same places as resolvedPath.
  EXPECT_TRUE(generate<ImageAction>(imageData("pics/a.tiff", 0, false), std::make_shared<Image>(5, 5, false)).action->tile);
  EXPECT_TRUE(generate<ImageAction>(imageData("~/b.tiff", 0, false), std::make_shared<Image>(5, 5, false)).action->tile);
  // HOME belongs to the whole process, so later tests would otherwise see the temporary folder.
  if (oldHome) setenv("HOME", oldHome, 1);
}

TEST_F(ImageFills, WithoutAnImageTheLayerStays) {
  auto source = std::make_shared<Image>(6, 4, false);
  // Varied bytes tell a kept layer from a cleared one. The cast wraps at 256, so i = 37 gives 259
  // and is stored as 3.
  for (size_t i = 0; i < source->bytes().size(); ++i) source->bytes()[i] = uint8_t(i * 7);
  // A missing file, a file that is no image, and an empty pasteboard.
  std::ofstream(fs::path(imagePath()) / "notes.tiff") << "not an image";
  for (const auto& data : {imageData("missing.tiff", 0, false), imageData("notes.tiff", 0, true)}) {
    auto run = generate<ImageAction>(data, source);
    EXPECT_FALSE(run.action->tile);
    EXPECT_EQ(run.out->bytes(), source->bytes());
  }
  // Declaring a text type replaces what an earlier test may have left, so the tile fill finds no
  // image.
  Pasteboard::generalPasteboard().declareTypes({std::string("text/plain")}, nullptr);
  Pasteboard::generalPasteboard().setString("text", std::string("text/plain"));
  auto tile = generate<TileAction>(dataFor("Tile"), source);
  EXPECT_FALSE(tile.action->tile);
  EXPECT_EQ(tile.out->bytes(), source->bytes());
}

TEST_F(ImageFills, TileRepeatsThePasteboardImageFromItsOffset) {
  auto picture = testsupport::patternBitmap(NSDeviceRGBColorSpace, 8, false, 5, 3, 9);
  // The picture's resolution matches a 72 dpi layer, so one tile pixel falls on one layer pixel.
  picture->setDpi(72);
  Pasteboard& pasteboard = Pasteboard::generalPasteboard();
  pasteboard.declareTypes({NSTIFFPboardType}, nullptr);
  // The type has to be declared before its data is set. A refusal stops the test, since the tile
  // would have no source.
  ASSERT_TRUE(pasteboard.setData(picture->TIFFRepresentation(), NSTIFFPboardType));
  auto data = dataFor("Tile");
  data->setObject(PlistValue("2 px"), "OffsetX");
  data->setObject(PlistValue("1 px"), "OffsetY");
  for (bool cmyka : {false, true}) {
    auto run = generate<TileAction>(data, std::make_shared<Image>(13, 8, cmyka));
    ASSERT_TRUE(run.action->tile);
    EXPECT_EQ(run.action->dx, 2);
    EXPECT_EQ(run.action->dy, 1);
    std::vector<RGBAPixel> row(5);
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 13; ++x) {
        // Pixels before the offset belong to the preceding tile: x = 0 gives -2, which wraps to
        // column 3, and y = 0 gives -1, which wraps to row 2.
        const int u = ((x - 2) % 5 + 5) % 5, v = ((y - 1) % 3 + 3) % 3;
        picture->getRGBAPixel(row.data(), 0, v, 5);
        const RGBAPixel& e = row[size_t(u)];
        // A CMYK layer takes the complement of the RGB image, without black.
        const action_fixtures::Px expected = cmyka ? action_fixtures::Px{255 - e.r, 255 - e.g, 255 - e.b, 0, 255}
                                                   : action_fixtures::Px{e.r, e.g, e.b, 255, 0};
        EXPECT_EQ(run.out->pixel(x, y), expected) << x << "," << y;
      }
  }
  // Offsets in points at 144 dpi: 36 and 72 points are 72 and 144 pixels.
  data->setObject(PlistValue("36.0 points"), "OffsetX");
  data->setObject(PlistValue("72.0 points"), "OffsetY");
  auto fine = generate<TileAction>(data, std::make_shared<DpiImage>(4, 4, false, 144));
  // A point is 1/72 inch, so 36 points at 144 dpi are 36 * 144 / 72 = 72 pixels. The offset is
  // reported whole, although it exceeds both the layer and the tile.
  EXPECT_EQ(fine.action->dx, 72);
  EXPECT_EQ(fine.action->dy, 144);
}

}  // namespace
