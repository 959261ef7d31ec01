/*
 * Paints two-colour ramps into images and can keep them for reuse. Colours are first reduced to
 * byte levels for the display depth, then a table of steps is computed along the gradient's axis,
 * and each pixel looks up its step. Shared images are kept in a process-wide list guarded by
 * sharedLock and are found by pixel size, type and final levels.
 */
#include "raster/HVBackgroundGradient.h"

#include <QGuiApplication>
#include <QScreen>

#include <array>
#include <atomic>
#include <mutex>
#include <vector>

namespace {

using RGB = std::array<int, 3>;

std::atomic<int> storedMonochromeGray{170};

int byteOf(double component) {
  const double v = component * 255.0 + 0.5;
  // The negated test also sends NaN to 0, and the cap comes before the cast. 0.5 gives 128.
  if (!(v > 0)) return 0;
  return v >= 255 ? 255 : static_cast<int>(v);
}

RGB levelsOf(const Color& color, HVDisplayDepth depth) {
  if (depth.colorComponents < 3) {
    // On such displays both colours become the same stored grey, so the backdrop is flat.
    const int g = depth.bitsPerSample < 8 ? storedMonochromeGray.load()
                                          : byteOf(color.usingColorSpace(Color::Space::CalibratedWhite).whiteComponent());
    return {g, g, g};
  }
  const Color rgb = color.usingColorSpace(Color::Space::CalibratedRGB);
  return {byteOf(rgb.redComponent()), byteOf(rgb.greenComponent()), byteOf(rgb.blueComponent())};
}

struct SharedBackground {
  int w, h, type;
  RGB c1, c2;
  QImage image;
};

std::mutex sharedLock;
// Callers must hold sharedLock while they use the list.
std::vector<SharedBackground>& sharedBackgrounds() {
  static std::vector<SharedBackground> list;
  return list;
}

}  // namespace

HVDisplayDepth HVDefaultDepthLimit() {
  int deepest = 0;
  // The screen list belongs to the GUI application, so it is asked only when one exists.
  if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
    for (const QScreen* screen : QGuiApplication::screens()) deepest = std::max(deepest, screen->depth());
  if (deepest <= 0) deepest = 24;
  if (deepest < 8) return {1, deepest};
  // A depth of 16 gives 16 / 3 = 5 bits per sample.
  return {3, deepest >= 24 ? 8 : deepest / 3};
}

void setMonochromeGray(double gray) { storedMonochromeGray = byteOf(gray); }
double monochromeGray() { return storedMonochromeGray.load() / 255.0; }

QImage newBackground(const Color& color1, const Color& color2, QSizeF size, int type, bool shared) {
  return newBackground(color1, color2, size, type, shared, HVDefaultDepthLimit());
}

QImage newBackground(const Color& color1, const Color& color2, QSizeF size, int type, bool shared,
                     HVDisplayDepth depth) {
  const Color* first = &color1;
  const Color* second = &color2;
  // The reversed types become their counterparts before the lookup, so type 0 from A to B shares
  // an image with type 4 from B to A.
  switch (type) {
    case 0: type = 4; std::swap(first, second); break;
    case 1: type = 5; std::swap(first, second); break;
    case 2: type = 6; std::swap(first, second); break;
    case 7: type = 3; std::swap(first, second); break;
    default: break;
  }
  // Adding a half makes the cast below round: 0.5 becomes one pixel.
  const double wd = size.width() + 0.5, hd = size.height() + 0.5;
  // A backdrop of less than a pixel, or of more than a bitmap may hold, is none.
  if (!(wd >= 1) || !(hd >= 1) || wd > 65536 || hd > 65536) return QImage();
  const int W = static_cast<int>(wd);
  const int H = static_cast<int>(hd);
  const RGB c1 = levelsOf(*first, depth);
  const RGB c2 = levelsOf(*second, depth);

  std::unique_lock lock(sharedLock, std::defer_lock);
  if (shared) {
    // Held until return, so two threads asking for the same backdrop do not both paint it.
    lock.lock();
    for (const SharedBackground& b : sharedBackgrounds())
      if (b.w == W && b.h == H && b.type == type && b.c1 == c1 && b.c2 == c2) return b.image;
  }

  const bool grey = c1[0] == c1[1] && c1[1] == c1[2] && c2[0] == c2[1] && c2[1] == c2[2];
  QImage image(W, H, grey ? QImage::Format_Grayscale8 : QImage::Format_RGB888);
  if (image.isNull()) return QImage();
  // n is the index of the last step. Plain types get a dummy 2 and read only step 0.
  const int n = type == 3 ? W - 1 : type == 4 || type == 6 ? H + W - 2 : type == 5 ? H - 1 : 2;
  // A ramp of one step or none (a one-pixel side) is plain color1.
  std::vector<RGB> ramp(static_cast<size_t>(n < 1 ? 1 : n + 1), c1);
  for (int i = 0; n >= 1 && i <= n; ++i)
    for (int c = 0; c < 3; ++c)
      ramp[static_cast<size_t>(i)][static_cast<size_t>(c)] =
          (c1[static_cast<size_t>(c)] * (n - i) + c2[static_cast<size_t>(c)] * i) / n;
  for (int y = 0; y < H; ++y) {
    uchar* line = image.scanLine(y);
    for (int x = 0; x < W; ++x) {
      int e = 0;
      if (n >= 1) {
        if (type == 3) e = x;
        else if (type == 4) e = x + y;
        else if (type == 5) e = y;
        else if (type == 6) e = (W - 1) + y - x;
      }
      const RGB& v = ramp[static_cast<size_t>(e)];
      if (grey) {
        line[x] = static_cast<uchar>(v[0]);
      } else {
        line[3 * x] = static_cast<uchar>(v[0]);
        line[3 * x + 1] = static_cast<uchar>(v[1]);
        line[3 * x + 2] = static_cast<uchar>(v[2]);
      }
    }
  }
  if (shared) sharedBackgrounds().push_back({W, H, type, c1, c2, image});
  // QImage shares its pixels between copies and detaches on writing, so a caller that paints on
  // the result leaves the stored one intact.
  return image;
}
