/*
 * Draws a progress ring pixel by pixel and keeps small ones for reuse. geometryOf turns progress
 * and size into whole steps, and both the cache key and render work from that same Geometry, so
 * requests that land on the same step share one image. The two caches are shared state and are
 * reached only with cacheLock held.
 */
#include "raster/HVProgressPieImage.h"

#include <cmath>
#include <cstdio>
#include <map>
#include <mutex>

namespace {

// W stays 0 when the size is unusable, which callers test before using the rest. N is the number
// of steps, two per unit of circumference C, k the step reached and q = k / N.
struct Geometry {
  int W = 0, H = 0, N = 0, k = 0;
  double r = 0, C = 0, q = 0;
};

Geometry geometryOf(double progress, QSizeF size) {
  Geometry g;
  if (!(progress >= 0)) progress = 0;  // NaN too
  if (progress > 1) progress = 1;
  const double w = std::floor(size.width()), h = std::floor(size.height());
  if (!(w >= 1) || !(h >= 1) || w > 16384 || h > 16384) return g;
  g.W = static_cast<int>(w);
  g.H = static_cast<int>(h);
  g.r = std::min(g.W, g.H) / 2.0;
  const double pi = 4 * std::atan(1.0);
  g.C = 2 * pi * g.r;
  g.N = static_cast<int>(2 * g.C);
  // Progress is stretched by the length of the fade so that a full ring does not end in a dark
  // gap. At 32 × 32, N is 201: progress 0.5 gives k = 101, and progress 1 gives k = 202, just past
  // the full turn.
  const double pq = progress * (1 + 0.8 / g.C);
  g.k = static_cast<int>(std::floor(g.N * pq));
  g.q = static_cast<double>(g.k) / g.N;
  return g;
}

std::string keyOf(const Geometry& g) {
  char key[64];
  std::snprintf(key, sizeof key, "%d/%d %dx%d", g.k, g.N, g.W, g.H);
  return key;
}

// The hue ramp's channel: 1 near 0, falling to 0 between 1/6 and 1/3.
double hueChannel(double s) {
  // Wrapping first lets callers pass negative phases; the mirror then makes the ramp symmetric
  // about 0.
  s -= std::floor(s);
  if (s > 0.5) s = 1 - s;
  if (s <= 1.0 / 6) return 1;
  if (s <= 1.0 / 3) return (1.0 / 3 - s) * 6;
  return 0;
}

std::mutex cacheLock;
// One dictionary per kind: the key does not tell colour from monochrome.
std::map<std::string, QImage>& cacheFor(bool monochrome) {
  static std::map<std::string, QImage> colour, mono;
  return monochrome ? mono : colour;
}

QImage render(const Geometry& g, bool monochrome) {
  QImage image(g.W, g.H, QImage::Format_RGBA8888_Premultiplied);
  if (image.isNull()) return image;
  const double cx = g.W / 2.0 - 0.5, cy = g.H / 2.0 - 0.5;
  const double hole = g.r / 6;
  const double fade = 0.8 / g.C;
  const double pi2 = 8 * std::atan(1.0);
  for (int row = 0; row < g.H; ++row) {
    uchar* line = image.scanLine(row);
    const double dy = (g.H - 1 - row) - cy;  // y upward from the bottom row
    for (int x = 0; x < g.W; ++x) {
      uchar* px = line + 4 * x;
      const double dx = x - cx;
      const double d2 = dx * dx + dy * dy;
      if (d2 >= g.r * g.r || d2 <= hole * hole) {
        px[0] = px[1] = px[2] = px[3] = 0;
        continue;
      }
      const double d = std::sqrt(d2);
      double a = 1;
      if (d > g.r - 0.8) a = (g.r - d) / 0.8;
      else if (d < hole + 0.8) a = (d - hole) / 0.8;
      // Negating both arguments puts the seam of atan2 straight up: u is 0 there, 0.25 to the
      // right, 0.5 below and 0.75 to the left.
      const double u = std::atan2(-dx, -dy) / pi2 + 0.5;
      double rgb[3] = {0, 0, 0};
      if (u < g.q) {
        if (monochrome) {
          rgb[0] = rgb[1] = rgb[2] = 1;
        } else {
          // The whole hue ramp is squeezed into the part done. At t = 0.25 the colour is (0.5, 1,
          // 0). q cannot be 0 here because u < q.
          const double t = u / g.q;
          rgb[0] = hueChannel(t);
          rgb[1] = hueChannel(t - 1.0 / 3);
          rgb[2] = hueChannel(t - 2.0 / 3);
        }
        if (u > g.q - fade) {
          const double f = (g.q - u) / fade;
          for (double& c : rgb) c *= f;
        }
      }
      // The format is premultiplied, so the colours are scaled by the edge coverage as well.
      for (int c = 0; c < 3; ++c) px[c] = static_cast<uchar>(std::floor(rgb[c] * 255 * a));
      px[3] = static_cast<uchar>(std::floor(a * 255));
    }
  }
  return image;
}

}  // namespace

std::string progressPieCacheKey(double progress, QSizeF size) {
  const Geometry g = geometryOf(progress, size);
  return g.W ? keyOf(g) : std::string();
}

std::optional<QImage> cachedProgressPie(const std::string& key, bool monochrome) {
  std::lock_guard lock(cacheLock);
  const auto& cache = cacheFor(monochrome);
  auto it = cache.find(key);
  if (it == cache.end()) return std::nullopt;
  return it->second;
}

QImage progressPie(double progress, QSizeF size, bool monochrome) {
  const Geometry g = geometryOf(progress, size);
  if (!g.W) return QImage();
  const std::string key = keyOf(g);
  // Held while rendering too, so two threads asking for the same pie do not both draw it.
  std::lock_guard lock(cacheLock);
  auto& cache = cacheFor(monochrome);
  if (auto it = cache.find(key); it != cache.end()) return it->second;
  QImage image = render(g, monochrome);
  // N stays within 255 up to a shorter side of 40 pixels (N = 251); at 41 it is 257 and the image
  // is drawn anew each time.
  if (g.N <= 255 && !image.isNull()) cache.emplace(key, image);
  return image;
}
