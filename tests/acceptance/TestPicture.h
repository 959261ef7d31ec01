#pragma once
// What the checks read back from the test picture (AcceptanceApp::
// writeTestTiff): each pixel's colour tells where it came from.
#include <QImage>
#include <QRect>

#include <cstdlib>

namespace acceptance {

inline QRgb testPixel(int x, int y, QSize size) {
  return qRgb(255 * x / (size.width() - 1), 0, 255 - 255 * y / (size.height() - 1));
}

inline bool near(QRgb a, QRgb b, int tolerance = 2) {
  return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance &&
         std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

// The share (0..1) of sample points inside `area` whose pixel is the test
// picture's mirror image across the picture's width (the Flip operation's
// result on a layer), and the share that is as the test picture has it.
struct FlipShares {
  double flipped = 0, unchanged = 0;
};
inline FlipShares flipShares(const QImage& image, const QRect& area) {
  int flipped = 0, unchanged = 0, count = 0;
  for (int y = area.top(); y <= area.bottom(); y += 5)
    for (int x = area.left(); x <= area.right(); x += 5) {
      const QRgb got = image.pixel(x, y);
      flipped += near(got, testPixel(image.width() - 1 - x, y, image.size()), 4);
      unchanged += near(got, testPixel(x, y, image.size()));
      ++count;
    }
  return count ? FlipShares{double(flipped) / count, double(unchanged) / count} : FlipShares{};
}

}  // namespace acceptance
