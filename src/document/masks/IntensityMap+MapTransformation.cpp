#include "document/masks/IntensityMap.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "kit/HVMaths.h"
#include "raster/ResamplingKernel.h"

namespace {

// Resamples n source samples to m outputs (both at a stride), the first
// output on source 0 and the last on source n - 1; weights from the table
// in 1/4096, 256 entries a source sample. A single output has no step and
// sits on the middle of the source.
void scaleRow(const unsigned char* src, int srcStride, int n, unsigned char* dst, int dstStride, int m,
              const int* kernel, int support) {
  if (n < 1 || m < 1) return;
  int64_t pos = m > 1 ? 0 : (int64_t(n - 1) << 16) / 2;
  const int64_t step = m > 1 ? (int64_t(n - 1) << 16) / (m - 1) : 0;
  for (int o = 0; o < m; ++o, pos += step) {
    const int i = int(pos >> 16);
    const int f = int(pos & 0xffff);
    const int k = support / 2 - (f >> 8);
    int64_t sum = 0;
    for (int s = i, t = k; s >= 0 && t >= 0; --s, t -= 256) {
      if (s < n && t < support) sum += int64_t(kernel[t]) * src[int64_t(s) * srcStride];
    }
    for (int s = i + 1, t = k + 256; s < n && t < support; ++s, t += 256) {
      if (t >= 0) sum += int64_t(kernel[t]) * src[int64_t(s) * srcStride];
    }
    const int64_t v = (sum + 2048) >> 12;
    dst[int64_t(o) * dstStride] = static_cast<unsigned char>(std::clamp<int64_t>(v, 0, 255));
  }
}

// The geometry of one shear-and-scale pass over `lines` lines of `length`
// samples: line j starts at start(j), its output length and the new length.
// A negative scale runs each line backwards from its far end.
struct ShearPass {
  double shear, scale, total, offset;
  int newLength;
  ShearPass(double v, double s, int lines, int length) : shear(v), scale(s) {
    double off = v * (1 - lines);
    total = std::fabs(off) + std::fabs(s) * length;
    const double ceiled = std::ceil(total);
    newLength = ceiled < 1 ? 1 : ceiled > 1e9 ? 0 : int(ceiled);
    offset = off < 0 ? 0 : off;
  }
  double start(int j) const { return shear * j + (newLength - total) / 2 + offset; }
  // Where source sample i of line j lands.
  double position(int j, int i, int length) const {
    return scale >= 0 ? start(j) + scale * i : start(j) + (-scale) * (length - 1 - i);
  }
  // Where the edge c of line j lands (edge c is the lower edge of sample c).
  double edge(int j, double c, int length) const {
    return scale >= 0 ? start(j) + scale * c : start(j) + (-scale) * (length - c);
  }
};

bool isUnchanged(double shear, double scale) { return std::fabs(scale - 1) + std::fabs(shear) < 0.001; }

}  // namespace

std::shared_ptr<IntensityMap> IntensityMap::mirrorUpsideDown() const {
  auto out = initWithSize(pixelsWide_, pixelsHigh_);
  if (!out) return nullptr;
  for (int y = 0; y < pixelsHigh_; ++y) std::copy_n(row(y), pixelsWide_, out->row(pixelsHigh_ - 1 - y));
  return out;
}

std::shared_ptr<IntensityMap> IntensityMap::turn90() const {
  auto out = initWithSize(pixelsHigh_, pixelsWide_);
  if (!out) return nullptr;
  for (int y = 0; y < pixelsHigh_; ++y) {
    const unsigned char* r = row(y);
    for (int x = 0; x < pixelsWide_; ++x) out->row(x)[pixelsHigh_ - 1 - y] = r[x];
  }
  return out;
}

std::shared_ptr<IntensityMap> IntensityMap::turn180() const {
  auto out = initWithSize(pixelsWide_, pixelsHigh_);
  if (!out) return nullptr;
  for (int y = 0; y < pixelsHigh_; ++y) {
    const unsigned char* r = row(y);
    unsigned char* d = out->row(pixelsHigh_ - 1 - y);
    for (int x = 0; x < pixelsWide_; ++x) d[pixelsWide_ - 1 - x] = r[x];
  }
  return out;
}

std::shared_ptr<IntensityMap> IntensityMap::turn270() const {
  auto out = initWithSize(pixelsHigh_, pixelsWide_);
  if (!out) return nullptr;
  for (int y = 0; y < pixelsHigh_; ++y) {
    const unsigned char* r = row(y);
    for (int x = 0; x < pixelsWide_; ++x) out->row(pixelsWide_ - 1 - x)[y] = r[x];
  }
  return out;
}

namespace {

// The receiver as a shared map; a map not held by a shared pointer answers a copy.
std::shared_ptr<IntensityMap> self(const IntensityMap& map) {
  if (auto p = std::const_pointer_cast<IntensityMap>(map.weak_from_this().lock())) return p;
  return map.intensityMapAt(0, 0, map.width(), map.height());
}

}  // namespace

std::shared_ptr<IntensityMap> IntensityMap::verticalShear(double v, double s) const {
  if (isUnchanged(v, s)) return self(*this);
  if (!std::isfinite(v) || !std::isfinite(s) || pixelsWide_ < 1) return nullptr;
  const ShearPass pass(v, s, pixelsWide_, pixelsHigh_);
  auto out = initWithSize(pixelsWide_, pass.newLength);
  if (!out) return nullptr;
  const ResamplingKernel kernel(std::fabs(s));
  std::vector<unsigned char> src(static_cast<size_t>(pixelsHigh_)), dst;
  for (int x = 0; x < pixelsWide_; ++x) {
    getCol(src.data(), x, 0, pixelsHigh_);
    if (s < 0) std::reverse(src.begin(), src.end());
    const double y0 = pass.start(x);
    const int first = int(HVRound(y0)), last = int(HVRound(std::fabs(s) * (pixelsHigh_ - 1) + y0));
    const int m = last - first + 1;
    if (m < 1) continue;
    dst.assign(size_t(m), 0);
    scaleRow(src.data(), 1, pixelsHigh_, dst.data(), 1, m, kernel.kernelData(), kernel.support());
    for (int o = 0; o < m; ++o) {
      const int y = first + o;
      if (y >= 0 && y < out->pixelsHigh_) out->row(y)[x] = dst[size_t(o)];
    }
  }
  return out;
}

std::shared_ptr<IntensityMap> IntensityMap::horizontalShear(double h, double s) const {
  if (isUnchanged(h, s)) return self(*this);
  if (!std::isfinite(h) || !std::isfinite(s) || pixelsHigh_ < 1) return nullptr;
  const ShearPass pass(h, s, pixelsHigh_, pixelsWide_);
  auto out = initWithSize(pass.newLength, pixelsHigh_);
  if (!out) return nullptr;
  const ResamplingKernel kernel(std::fabs(s));
  std::vector<unsigned char> src(static_cast<size_t>(pixelsWide_)), dst;
  for (int y = 0; y < pixelsHigh_; ++y) {
    std::copy_n(row(y), pixelsWide_, src.data());
    if (s < 0) std::reverse(src.begin(), src.end());
    const double x0 = pass.start(y);
    const int first = int(HVRound(x0)), last = int(HVRound(std::fabs(s) * (pixelsWide_ - 1) + x0));
    const int m = last - first + 1;
    if (m < 1) continue;
    dst.assign(size_t(m), 0);
    scaleRow(src.data(), 1, pixelsWide_, dst.data(), 1, m, kernel.kernelData(), kernel.support());
    unsigned char* d = out->row(y);
    for (int o = 0; o < m; ++o) {
      const int x = first + o;
      if (x >= 0 && x < out->pixelsWide_) d[x] = dst[size_t(o)];
    }
  }
  return out;
}

namespace {

// The matrix left after the mirror and the quarter turn, and which were taken.
struct Reduction {
  bool mirror = false;
  int turn = 0;  // quarter turns counter-clockwise
  double m11, m12, m21, m22;
  bool degenerate = false;
};

Reduction reduce(double m11, double m12, double m21, double m22) {
  Reduction r;
  const double det = m11 * m22 - m21 * m12;
  if (!std::isfinite(det) || det == 0) {
    r.degenerate = true;
    return r;
  }
  if (det < 0) {
    r.mirror = true;
    m12 = -m12;
    m22 = -m22;
  }
  // The turns, by the coefficients they leave.
  auto turned = [&](int k, double& a11, double& a12, double& a21, double& a22) {
    switch (k) {
      case 0: a11 = m11, a12 = m12, a21 = m21, a22 = m22; break;
      case 1: a11 = -m12, a21 = -m22, a12 = m11, a22 = m21; break;
      case 2: a11 = -m11, a12 = -m12, a21 = -m21, a22 = -m22; break;
      default: a11 = m12, a21 = m22, a12 = -m11, a22 = -m21; break;
    }
  };
  const double pi = 4 * std::atan(1.0);
  const double a = std::atan2(m21, m11);
  int k = std::fabs(a) >= 3 * pi / 4 ? 2 : a > pi / 4 ? 1 : a < -pi / 4 ? 3 : 0;
  turned(k, r.m11, r.m12, r.m21, r.m22);
  // A strong shear can leave the vertical scale at 0 or below, where the
  // two passes cannot rebuild the matrix; take the turn that leaves it largest.
  if (!(r.m22 > 0)) {
    double best = -1;
    for (int j = 0; j < 4; ++j) {
      double a11, a12, a21, a22;
      turned(j, a11, a12, a21, a22);
      if (a22 > best) best = a22, k = j;
    }
    turned(k, r.m11, r.m12, r.m21, r.m22);
  }
  r.turn = k;
  return r;
}

}  // namespace

std::shared_ptr<IntensityMap> IntensityMap::transformedMap(double m11, double m12, double m21, double m22) const {
  const Reduction r = reduce(m11, m12, m21, m22);
  // A matrix without area leaves nothing of the map.
  if (r.degenerate) return initWithSize(1, 1);
  std::shared_ptr<IntensityMap> map = self(*this);
  if (r.mirror) map = map->mirrorUpsideDown();
  if (map && r.turn == 1) map = map->turn90();
  if (map && r.turn == 2) map = map->turn180();
  if (map && r.turn == 3) map = map->turn270();
  if (map) map = map->verticalShear(r.m21, r.m22);
  if (map) map = map->horizontalShear(r.m12 / r.m22, r.m11 - r.m12 * r.m21 / r.m22);
  return map;
}

QPointF IntensityMap::transformationOffset(double m11, double m12, double m21, double m22) const {
  const Reduction r = reduce(m11, m12, m21, m22);
  if (r.degenerate) return QPointF(0, 0);
  // Follow the origin corner through each step, and with it pixel (0, 0),
  // whose column and row decide how far the shear passes move that corner.
  // A mirror or a turn carries the corner to the far edge of the pixel.
  int w = pixelsWide_, h = pixelsHigh_;
  int px = 0, py = 0;
  double x = 0, y = 0;
  if (r.mirror) py = h - 1 - py, y = h - y;
  if (r.turn == 1) {
    const int npx = h - 1 - py;
    const double nx = h - y;
    py = px, y = x, px = npx, x = nx;
    std::swap(w, h);
  } else if (r.turn == 2) {
    px = w - 1 - px, py = h - 1 - py, x = w - x, y = h - y;
  } else if (r.turn == 3) {
    const int npy = w - 1 - px;
    const double ny = w - x;
    px = py, x = y, py = npy, y = ny;
    std::swap(w, h);
  }
  if (!isUnchanged(r.m21, r.m22)) {
    const ShearPass v(r.m21, r.m22, w, h);
    y = HVRound(v.edge(px, y, h));
    py = int(HVRound(v.position(px, py, h)));
    h = v.newLength;
  }
  const double hs = r.m12 / r.m22, s = r.m11 - r.m12 * r.m21 / r.m22;
  if (!isUnchanged(hs, s)) {
    const ShearPass hp(hs, s, h, w);
    x = HVRound(hp.edge(py, x, w));
  }
  return QPointF(std::max(0.0, x), std::max(0.0, y));
}
