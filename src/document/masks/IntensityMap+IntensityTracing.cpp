#include "document/masks/IntensityMap.h"

#include <cstdint>
#include <memory>

#include "document/selections/Tracer.h"

namespace {

// Per direction (0 up, 1 left, 2 down, 3 right): the step, and the pixels
// ahead-left and ahead-right relative to the vertex reached.
struct Direction {
  int dx, dy, leftX, leftY, rightX, rightY;
};
constexpr Direction kDirections[4] = {
    {0, 1, -1, 0, 0, 0},
    {-1, 0, -1, -1, -1, 0},
    {0, -1, 0, -1, -1, -1},
    {1, 0, 0, 0, 0, -1},
};

// Start-test patterns over the 6 × 5 neighbourhood (bit 6 r + c is pixel
// (x - 3 + c, y - 2 + r)): holes skipped when all their bits are set,
// specks when none is.
constexpr uint32_t kHoles[] = {0x10a100, 0x189180, 0x10a284, 0x428a100};
constexpr uint32_t kSpecks[] = {0x714700, 0xf24f00, 0x71451a, 0x1c514680};

}  // namespace

void IntensityMap::traceLimit(int limit, Tracer& tracer) const {
  if (pixelsWide_ < 1 || pixelsHigh_ < 1) return;
  const int bpr = (pixelsWide_ + 1 + 7) / 8;
  std::unique_ptr<unsigned char[]> boolMap(new unsigned char[size_t(bpr) * size_t(pixelsHigh_ + 1)]());
  auto inside = [&](int x, int y) {
    return x >= 0 && y >= 0 && x < pixelsWide_ && y < pixelsHigh_ && row(y)[x] >= limit;
  };
  for (int y = 0; y < pixelsHigh_; ++y) {
    const unsigned char* r = row(y);
    bool leftInside = false;
    for (int x = 0; x < pixelsWide_; ++x) {
      const bool in = r[x] >= limit;
      const bool start = in && !leftInside;
      leftInside = in;
      if (!start) continue;
      if (boolMap[size_t(y) * size_t(bpr) + size_t(x / 8)] & (1u << (x % 8))) continue;
      if (tracer.userPath().pointCount() > 0) {
        uint32_t m = 0;
        for (int rr = 0; rr < 5; ++rr)
          for (int c = 0; c < 6; ++c)
            if (inside(x - 3 + c, y - 2 + rr)) m |= 1u << (6 * rr + c);
        bool skip = false;
        for (uint32_t h : kHoles) skip = skip || (m & h) == h;
        for (uint32_t s : kSpecks) skip = skip || (m & s) == 0;
        if (skip) continue;
      }
      traceAt(x, y, boolMap.get(), bpr, limit, tracer);
    }
  }
}

void IntensityMap::traceAt(int x0, int y0, unsigned char* boolMap, int bytesPerRow, int limit,
                           Tracer& tracer) const {
  auto inside = [&](int x, int y) {
    return x >= 0 && y >= 0 && x < pixelsWide_ && y < pixelsHigh_ && row(y)[x] >= limit;
  };
  tracer.moveTo(QPointF(x0, y0));
  int x = x0, y = y0, dir = 0;
  // Every crack is passed at most once; the bound only guards a start that
  // is not on a contour.
  const int64_t maxSteps = 2 * (int64_t(pixelsWide_) + 1) * (int64_t(pixelsHigh_) + 1) + 4;
  for (int64_t steps = 0; steps < maxSteps; ++steps) {
    if (x >= 0 && y >= 0 && x <= pixelsWide_ && y <= pixelsHigh_)
      boolMap[size_t(y) * size_t(bytesPerRow) + size_t(x / 8)] |= static_cast<unsigned char>(1u << (x % 8));
    const Direction& d = kDirections[dir];
    x += d.dx;
    y += d.dy;
    if (x == x0 && y == y0) break;
    const Direction& n = kDirections[dir];
    if (inside(x + n.leftX, y + n.leftY)) {
      tracer.lineTo(QPointF(x, y));
      dir = (dir + 1) % 4;
    } else if (!inside(x + n.rightX, y + n.rightY)) {
      tracer.lineTo(QPointF(x, y));
      dir = (dir + 3) % 4;
    }
  }
  tracer.closePath();
}
