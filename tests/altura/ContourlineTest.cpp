// Contour lines loaded from the module, against band boundaries found here
// pixel by pixel from the discs' definition, on both pixel kinds.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>

#include "Altura/ContourlineAction.h"
#include "AlturaTestSupport.h"

using namespace alturatest;

namespace {

// Line or not at (x, y): the bands of the lowest height within the outer
// radius and the highest within the inner one, reads outside the image
// clamped to the border (the test's wrap mode).
bool isLine(Image& image, int x, int y, double widthPx, int lines) {
  const double r1 = widthPx / 2 - 0.0625, r2 = widthPx + 0.125;
  const int reach = int(std::ceil(r2)) + 1;
  int lo = 255, hi = 0;
  for (int dy = -reach; dy <= reach; ++dy)
    for (int dx = -reach; dx <= reach; ++dx) {
      const double q = double(dx) * dx + double(dy) * dy;
      if (q > r2 * r2) continue;
      const int u = std::clamp(x + dx, 0, image.width() - 1), v = std::clamp(y + dy, 0, image.height() - 1);
      const int hgt = heightAt(image, u, v);
      lo = std::min(lo, hgt);
      if (q <= r1 * r1) hi = std::max(hi, hgt);
    }
  // Bands of the height stretched to 0 … 256, offset by half a band.
  const auto band = [&](int v) { return int(std::floor((v + v / 128 + 128 / lines) * double(lines) / 256)); };
  return band(lo) < band(hi);
}

}  // namespace

TEST(Contourline, WindowFollowsTheLineWidth) {
  // Defaults at 72 dpi: 1 pixel, side 3; 4 points: side 9; at 300 dpi one
  // point is 4.17 pixels: side 9 too.
  EXPECT_EQ(ContourlineAction::windowSide(1.0), 3);
  EXPECT_EQ(ContourlineAction::windowSide(4.0), 9);
  EXPECT_EQ(ContourlineAction::windowSide(0.0), 1);
  EXPECT_EQ(ContourlineAction::windowSide(std::nan("")), 1);
  EXPECT_LE(ContourlineAction::windowSide(1e9), 511);
}

TEST(Contourline, RampGivesOneLinePerBandBoundary) {
  // A horizontal ramp 0 … 255 with 5 lines: the band changes at heights 27,
  // 78, 128, 179 and 230; with the 1-pixel defaults each boundary marks the
  // first pixel above it.
  auto ramp = std::make_shared<Image>(256, 3, false);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 256; ++x) ramp->set(x, y, {x, x, x, 255});
  auto out = action_fixtures::runAction(dataFor("Contourline"), ramp);
  ASSERT_TRUE(out);
  std::vector<int> lineColumns;
  for (int x = 0; x < 256; ++x)
    if (out->pixel(x, 1) == (Px{0, 0, 0, 255})) lineColumns.push_back(x);
    else EXPECT_EQ(out->pixel(x, 1), (Px{255, 255, 255, 255})) << x;
  EXPECT_EQ(lineColumns, (std::vector<int>{27, 78, 128, 179, 230}));
  // A flat image is background everywhere, whatever its alpha.
  auto flat = std::make_shared<Image>(9, 9, false);
  for (int y = 0; y < 9; ++y)
    for (int x = 0; x < 9; ++x) flat->set(x, y, {90, 90, 90, 0});
  auto plain = action_fixtures::runAction(dataFor("Contourline"), flat);
  for (int y = 0; y < 9; ++y)
    for (int x = 0; x < 9; ++x) EXPECT_EQ(plain->pixel(x, y), (Px{255, 255, 255, 255}));
}

// Random smooth images, both pixel kinds, several widths, line counts and
// colours, against the disc test written from its definition.
TEST(Contourline, EveryPixelFollowsTheDiscTest) {
  struct Case {
    const char* size;
    double dpi, widthPx;
  } const cases[] = {{"1.0 points", 72, 1.0}, {"4 pt", 72, 4.0}, {"3 pixels", 300, 3.0},
                     {"1 pt", 300, 300.0 / 72}, {"2 pixels", 72, 2.0}, {"1 pixel", 300, 1.0}};
  for (bool cmyka : {false, true})
    for (const Case& c : cases)
      for (int lines : {1, 5, 12, 0}) {
        SCOPED_TRACE(std::string(c.size) + (cmyka ? " CMYKA " : " RGBA ") + std::to_string(lines));
        auto source = std::make_shared<DpiImage>(31, 23, cmyka, c.dpi);
        const int n = source->channels();
        for (int y = 0; y < 23; ++y)
          for (int x = 0; x < 31; ++x)
            for (int k = 0; k < n; ++k)
              source->at(x, y)[k] = uint8_t(127 + 120 * std::sin(0.21 * x + 0.13 * y * (k + 1) + k));
        auto data = dataFor("Contourline");
        data->setObject(PlistValue(std::string(c.size)), "Size");
        data->setInt(lines, "NumberOfLines");
        data->setColor(Color::deviceRGB(1, 0, 0, 1), "LineColor");
        data->setColor(Color::deviceCMYK(0, 0, 1, 0, 0.5f), "BackgroundColor");
        auto out = action_fixtures::runAction(data, source);
        ASSERT_TRUE(out);
        const Px line = cmyka ? Px{0, 255, 255, 0, 255}
                                               : Px{255, 0, 0, 255};
        const Px background = cmyka ? Px{0, 0, 255, 0, 128}
                                                     : Px{255, 255, 0, 128};
        int wrong = 0, lineCount = 0;
        for (int y = 0; y < 23; ++y)
          for (int x = 0; x < 31; ++x) {
            const bool expected = isLine(*source, x, y, c.widthPx, std::max(lines, 1));
            lineCount += expected;
            wrong += out->pixel(x, y) != (expected ? line : background);
          }
        EXPECT_EQ(wrong, 0);
        if (lines > 1) {
          EXPECT_GT(lineCount, 0);
        }
      }
}
