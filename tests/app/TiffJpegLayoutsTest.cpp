// JPEG-compressed TIFF for every bitmap layout a layer can have, in both
// save modes: the save succeeds and the pixels come back. Layouts libtiff's
// JPEG codec cannot take (colour with alpha in CMYK) are stored with LZW,
// as other layouts without a JPEG form are, rather than failing the save;
// planar, the same pixels go to JPEG a plane at a time.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <string>

#include "app/WriterFixtures.h"
#include "app/io/SimpleTiffWriter.h"
#include "raster/OBitmap.h"
#include "support/TestSupport.h"

using namespace writertest;

namespace {

// A smooth opaque or half-transparent pattern, which JPEG keeps closely.
std::shared_ptr<OBitmap> bitmapOf(const std::string& space, int colours, bool alpha, bool planar) {
  auto b = OBitmap::initWithBitmapDataPlanes(nullptr, 32, 24, 8, colours + (alpha ? 1 : 0), alpha, planar, space);
  for (int y = 0; y < 24; ++y)
    for (int x = 0; x < 32; ++x) {
      const uint8_t a = alpha && x >= 16 ? 128 : 255;
      if (space == NSDeviceCMYKColorSpace) {
        CMYKAPixel p{uint8_t(x * 6), uint8_t(y * 8), 60, uint8_t(20 + x), a};
        b->putCMYKAPixel(&p, x, y, 1);
      } else {
        RGBAPixel p{uint8_t(x * 6), uint8_t(y * 8), 60, a};
        b->putRGBAPixel(&p, x, y, 1);
      }
    }
  return b;
}

TEST(TiffJpegLayouts, EveryLayoutSavesInEveryModeAndReadsBack) {
  const std::string folder = testsupport::makeTempDir("tiffjpeg");
  const struct {
    const char* what;
    std::string space;
    int colours;
    bool alpha, planar;
    uint16_t stored;  // the compression the file records in layer mode
  } layouts[] = {
      {"RGB", NSDeviceRGBColorSpace, 3, false, false, COMPRESSION_JPEG},
      {"RGBA", NSDeviceRGBColorSpace, 3, true, false, COMPRESSION_JPEG},
      {"planar RGBA", NSDeviceRGBColorSpace, 3, true, true, COMPRESSION_JPEG},
      {"grey", NSCalibratedWhiteColorSpace, 1, false, false, COMPRESSION_JPEG},
      {"grey with alpha", NSCalibratedWhiteColorSpace, 1, true, false, COMPRESSION_JPEG},
      {"CMYK", NSDeviceCMYKColorSpace, 4, false, false, COMPRESSION_JPEG},
      {"CMYK with alpha", NSDeviceCMYKColorSpace, 4, true, false, COMPRESSION_LZW},
      {"planar CMYK with alpha", NSDeviceCMYKColorSpace, 4, true, true, COMPRESSION_JPEG},  // a plane at a time
  };
  for (const auto& l : layouts)
    for (const char* mode : {"0", "1"}) {
      SCOPED_TRACE(std::string(l.what) + ", save mode " + mode);
      auto bitmap = bitmapOf(l.space, l.colours, l.alpha, l.planar);
      auto document = documentOf({layerOf(bitmap, "a")});
      const std::string path = folder + "/" + std::to_string(&l - layouts) + mode + ".tiff";
      PlistValue options = PlistValue::Dictionary{};
      options.setObjectForKey("OutputFileName", path);
      options.setObjectForKey("SaveMode", mode);
      options.setObjectForKey("Compression", "3");
      options.setObjectForKey("JPEGQ", "1");  // the finest
      ASSERT_TRUE(SimpleTiffWriter().writeDocument(*document, options));
      const auto images = readTiff(path);
      ASSERT_EQ(images.size(), 1u) << "one unrotated layer is written as it is in either mode";
      EXPECT_EQ(images[0].compression, l.stored);
      const auto back = OBitmap::imageRepsWithContentsOfFile(path);
      ASSERT_EQ(back.size(), 1u);
      const bool ink = l.space == NSDeviceCMYKColorSpace;
      ASSERT_EQ(back[0]->colorSpaceName() == NSDeviceCMYKColorSpace, ink);
      int worst = 0, worstAlpha = 0;
      for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 32; ++x) {
          std::array<uint8_t, 5> a{}, b{};
          if (ink) {
            bitmap->getCMYKAPixel(reinterpret_cast<CMYKAPixel*>(a.data()), x, y, 1);
            back[0]->getCMYKAPixel(reinterpret_cast<CMYKAPixel*>(b.data()), x, y, 1);
          } else {
            bitmap->getRGBAPixel(reinterpret_cast<RGBAPixel*>(a.data()), x, y, 1);
            back[0]->getRGBAPixel(reinterpret_cast<RGBAPixel*>(b.data()), x, y, 1);
          }
          const int n = ink ? 5 : 4;
          for (int c = 0; c < n - 1; ++c) worst = std::max(worst, std::abs(a[size_t(c)] - b[size_t(c)]));
          worstAlpha = std::max(worstAlpha, std::abs(a[size_t(n - 1)] - b[size_t(n - 1)]));
        }
      EXPECT_LE(worst, 12);
      EXPECT_LE(worstAlpha, l.stored == COMPRESSION_JPEG ? 4 : 0);
    }
}

}  // namespace
