// The screen composition of files at every sample width the readers keep:
// a picture written at 1, 2, 4 or 16 bits shows byte for byte what the same
// picture written at 8 bits shows, in every colour space, meshed and planar,
// with and without alpha, through every compositing mode (the drag fade of
// 8-bit meshed RGBA with alpha excepted: that layout has a fade of its own).
#include "platform/TiffFixtures.h"
#include "raster/HVAffineTransform.h"
#include "raster/HVBitmap.h"
#include "raster/HVDisplayBitmap.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int kW = 19, kH = 11;

struct Picture {
  int colours;
  bool alpha;
  // q[(y * kW + x) * samples + c]: samples at `bits` bits (8 for 16-bit files).
  std::vector<unsigned> q;
  int bits;
  int samples() const { return colours + (alpha ? 1 : 0); }
  unsigned at(int x, int y, int c) const { return q[size_t((y * kW + x) * samples() + c)]; }
};

// Random samples, alpha running through 0, full and values between, colours
// not above their alpha (associated alpha, as the screen expects).
Picture randomPicture(int colours, bool alpha, int bits, std::mt19937& rng) {
  Picture p{colours, alpha, {}, bits};
  const unsigned max = (1u << bits) - 1;
  for (int i = 0; i < kW * kH; ++i) {
    const unsigned a = !alpha ? max : i % 4 == 0 ? 0 : i % 4 == 1 ? max : rng() % (max + 1);
    for (int c = 0; c < colours; ++c) p.q.push_back(alpha ? (rng() % (max + 1)) * a / max : rng() % (max + 1));
    if (alpha) p.q.push_back(a);
  }
  return p;
}

// The picture as a file of `bps` bits: 16-bit samples get the 8-bit value as
// high byte and noise as low byte; an 8-bit file of a narrow picture gets
// the widened values.
bool writePicture(const std::string& path, const Picture& p, uint16_t photometric, int bps, bool planar,
                  std::mt19937& rng) {
  tifffixtures::Layout l{"", photometric, bps, p.samples(), p.alpha ? tifffixtures::kAssociated : tifffixtures::kNoExtra,
                         planar};
  TIFF* tif = TIFFOpen(path.c_str(), "w");
  if (!tif) return false;
  TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, uint32_t(kW));
  TIFFSetField(tif, TIFFTAG_IMAGELENGTH, uint32_t(kH));
  TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, uint16_t(bps));
  TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, uint16_t(l.spp));
  TIFFSetField(tif, TIFFTAG_PLANARCONFIG, uint16_t(planar ? PLANARCONFIG_SEPARATE : PLANARCONFIG_CONTIG));
  TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, photometric);
  TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, uint32_t(4));
  if (photometric == PHOTOMETRIC_SEPARATED) TIFFSetField(tif, TIFFTAG_INKSET, uint16_t(INKSET_CMYK));
  if (p.alpha) {
    uint16_t kinds[1] = {EXTRASAMPLE_ASSOCALPHA};
    TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, uint16_t(1), kinds);
  }
  const unsigned pictureMax = (1u << p.bits) - 1;
  bool ok = true;
  for (int plane = 0; plane < tifffixtures::planeCount(l); ++plane)
    for (int y = 0; y < kH && ok; ++y) {
      std::vector<uint8_t> row(size_t(tifffixtures::rowBytes(l, kW)), 0);
      for (int x = 0; x < kW; ++x)
        for (int c = planar ? plane : 0; c < (planar ? plane + 1 : l.spp); ++c) {
          unsigned v = p.at(x, y, c);
          if (bps == 16) v = v << 8 | (rng() & 255);
          if (bps == 8 && p.bits < 8) v = v * 255 / pictureMax;
          const int64_t bit = planar ? int64_t(x) * bps : (int64_t(x) * l.spp + c) * bps;
          tifffixtures::putBits(row, bit, bps, v);
        }
      if (bps == 16)  // libtiff takes host order
        for (size_t i = 0; i + 1 < row.size(); i += 2) {
          const uint16_t v = uint16_t(row[i] << 8 | row[i + 1]);
          std::memcpy(&row[i], &v, 2);
        }
      ok = TIFFWriteScanline(tif, row.data(), uint32_t(y), uint16_t(plane)) >= 0;
    }
  ok = ok && TIFFWriteDirectory(tif);
  TIFFClose(tif);
  return ok;
}

using Mode = void (HVDisplayBitmap::*)(HVBitmap&, const HVAffineTransform&);

std::vector<unsigned char> shown(HVBitmap& b, Mode mode, const HVAffineTransform& mapping) {
  HVDisplayBitmap screen(2 * kW + 5, 2 * kH + 5);
  screen.clear();
  (screen.*mode)(b, mapping);
  return std::vector<unsigned char>(screen.bitmapData(), screen.bitmapData() + screen.bytesPerRow() * screen.pixelsHigh());
}

TEST(ScreenDepths, EveryWidthShowsWhatTheEightBitPictureShows) {
  struct Space {
    const char* name;
    uint16_t photometric;
    int colours;
  };
  const Space spaces[] = {{"grey", PHOTOMETRIC_MINISBLACK, 1},
                          {"min-is-white", PHOTOMETRIC_MINISWHITE, 1},
                          {"rgb", PHOTOMETRIC_RGB, 3},
                          {"cmyk", PHOTOMETRIC_SEPARATED, 4}};
  const struct {
    const char* name;
    Mode mode;
  } modes[] = {{"composite", &HVDisplayBitmap::compositeOver},
               {"fade", &HVDisplayBitmap::fadeOver},
               {"mask", &HVDisplayBitmap::maskOver},
               {"interpolate", &HVDisplayBitmap::interpolateOver}};
  HVAffineTransform turned = HVAffineTransform::rotationTransform(20);
  turned.appendTransform(HVAffineTransform::translationTransform(12, -3));
  HVAffineTransform zoomed = HVAffineTransform::scaleTransform(1.7);
  zoomed.appendTransform(HVAffineTransform::translationTransform(2.5, 1.25));
  const HVAffineTransform mappings[] = {HVAffineTransform(), zoomed, turned};

  const std::string dir = testsupport::makeTempDir("depths");
  std::mt19937 rng(47);
  int compared = 0;
  for (const Space& space : spaces)
    for (int bps : {1, 2, 4, 16})
      for (bool alpha : {false, true})
        for (bool planar : {false, true}) {
          if (planar && space.colours + alpha == 1) continue;  // one sample is never planar
          SCOPED_TRACE(std::string(space.name) + " " + std::to_string(bps) + " bits" + (alpha ? " alpha" : "") +
                       (planar ? " planar" : " meshed"));
          const Picture picture = randomPicture(space.colours, alpha, bps == 16 ? 8 : bps, rng);
          const std::string deep = dir + "/deep.tif", eight = dir + "/eight.tif";
          ASSERT_TRUE(writePicture(deep, picture, space.photometric, bps, planar, rng));
          ASSERT_TRUE(writePicture(eight, picture, space.photometric, 8, planar, rng));
          std::shared_ptr<HVBitmap> a = HVBitmap::imageRepWithContentsOfFile(deep);
          std::shared_ptr<HVBitmap> b = HVBitmap::imageRepWithContentsOfFile(eight);
          ASSERT_TRUE(a && b);
          ASSERT_EQ(a->bitsPerSample(), bps);  // the file's layout is kept
          ASSERT_EQ(a->isPlanar(), planar);
          const std::vector<unsigned char> nothing = [] {
            HVDisplayBitmap screen(2 * kW + 5, 2 * kH + 5);
            screen.clear();
            return std::vector<unsigned char>(screen.bitmapData(),
                                              screen.bitmapData() + screen.bytesPerRow() * screen.pixelsHigh());
          }();
          for (const auto& m : modes)
            for (const HVAffineTransform& mapping : mappings) {
              SCOPED_TRACE(m.name);
              const std::vector<unsigned char> got = shown(*a, m.mode, mapping);
              ++compared;
              // 8-bit meshed RGBA has a fade of its own (alpha at three
              // quarters); every other layout fades its composite.
              if (m.mode == &HVDisplayBitmap::fadeOver && alpha && space.colours == 3 && !planar) continue;
              ASSERT_EQ(got, shown(*b, m.mode, mapping));
              if (m.mode != &HVDisplayBitmap::maskOver || alpha) {
                ASSERT_NE(got, nothing);
              }
            }
        }
  EXPECT_EQ(compared, (64 - 8) * 4 * 3);  // planar single-sample layouts left out
}

}  // namespace
