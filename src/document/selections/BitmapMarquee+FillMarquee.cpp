// The colour-range fill: a shadow seed fill over the pixels of a layer that
// resemble the seed pixel in hue, saturation, brightness and alpha.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "document/masks/MutableIntensityMap.h"
#include "document/selections/BitmapMarquee.h"
#include "raster/BitmapHolder.h"
#include "raster/OBitmap.h"
#include "raster/PixelColor.h"

namespace {

// A run of columns left .. right (inclusive) in row, reached from row - direction.
struct Shadow {
  // Columns and row may lie outside the bitmap; processShadow clamps the columns and drops the
  // row.
  int left, right, row, direction;
};

// Starts with 256 entries and doubles when full.
class ShadowStack {
 public:
  // Has to run before the first push: growth doubles the capacity, and doubling 0 makes no room.
  void allocStack() {
    capacity_ = 256;
    count_ = 0;
    entries_ = std::make_unique<Shadow[]>(size_t(capacity_));
  }
  void pushShadow(int left, int right, int row, int direction) {
    if (count_ == capacity_) {
      auto grown = std::make_unique<Shadow[]>(size_t(capacity_) * 2);
      std::copy(entries_.get(), entries_.get() + count_, grown.get());
      entries_ = std::move(grown);
      capacity_ *= 2;
    }
    entries_[size_t(count_++)] = Shadow{left, right, row, direction};
  }
  bool popShadow(Shadow& out) {
    if (count_ == 0) return false;
    out = entries_[size_t(--count_)];
    return true;
  }
  void freeStack() {
    entries_.reset();
    capacity_ = count_ = 0;
  }

 private:
  std::unique_ptr<Shadow[]> entries_;
  int capacity_ = 0;
  int count_ = 0;
};

// Distances up to full score 255, from there the score falls to 0 at zero. makeTolerance keeps 0
// <= full <= zero.
struct Tolerance {
  int full, zero;
};

// A tolerance in 0 .. 1 scaled and truncated; values outside are held to a
// range that keeps the score arithmetic in int (NaN reads as 0).
int scaledTolerance(double value, int scale) {
  if (!(value > 0)) return 0;
  return int(std::min(value, 1000.0) * scale);
}

Tolerance makeTolerance(double full, double zero, int scale) {
  Tolerance t{scaledTolerance(full, scale), scaledTolerance(zero, scale)};
  t.full = std::max(t.full, 0);
  // A zero below full is raised to it, which turns the ramp into a hard step: 30 and 10 become 30
  // and 30.
  t.zero = std::max(t.zero, t.full);
  return t;
}

inline int channelScore(int distance, const Tolerance& t) {
  if (distance <= t.full) return 255;
  if (distance > t.zero) return 0;
  // With full 10 and zero 20, a distance of 15 scores 255 - 5 * 255 / 10 = 128. When both are
  // equal the two tests above have already answered, so the division never sees 0.
  return 255 - (distance - t.full) * 255 / (t.zero - t.full);
}

struct Reference {
  int hue, saturation, brightness, alpha;
};

// The two kinds give FillState the same pixel type name, row reader and channel values, so that
// one fill serves both bitmap formats.
struct RGBAKind {
  using Pixel = RGBAPixel;
  static void read(OBitmap& b, Pixel* p, int x, int y, int n) { b.getRGBAPixel(p, x, y, n); }
  static Reference values(const Pixel& p) {
    return {HVRGBAPixelHue(&p), HVRGBAPixelSaturation(&p), HVRGBAPixelBrightness(&p), p.a};
  }
};

struct CMYKAKind {
  using Pixel = CMYKAPixel;
  static void read(OBitmap& b, Pixel* p, int x, int y, int n) { b.getCMYKAPixel(p, x, y, n); }
  static Reference values(const Pixel& p) {
    return {HVCMYKAPixelHue(&p), HVCMYKAPixelSaturation(&p), int(HVCMYKAPixelBrightness(&p)), p.a};
  }
};

// The state of one run of the fill; everything but the result map is freed
// with it.
template <class Kind>
class FillState {
 public:
  FillState(OBitmap& bitmap, MutableIntensityMap& result, const Tolerance tolerances[4])
      : bitmap_(bitmap),
        result_(result),
        width_(bitmap.pixelsWide()),
        height_(bitmap.pixelsHigh()),
        visited_(size_t(width_) * size_t(height_), 0),
        rowBuffer_(size_t(width_)),
        pixels_(size_t(width_)) {
    std::copy(tolerances, tolerances + 4, tolerance_);
    stack_.allocStack();
  }
  ~FillState() { stack_.freeStack(); }

  // The seed must lie inside the bitmap. Its values are taken before any scan, because every score
  // is measured against them.
  void fill(int seedX, int seedY) {
    typename Kind::Pixel seed;
    Kind::read(bitmap_, &seed, seedX, seedY, 1);
    reference_ = Kind::values(seed);
    const int right = extendRight(seedX, seedY);
    // Starts one column left of the seed, which extendRight has already counted. With the seed at
    // 5, right = 4 and left = 2, the run is 3 .. 8.
    const int left = extendLeft(seedX - 1, seedY);
    const int l = seedX - left, r = seedX + right - 1;
    stack_.pushShadow(l, r, seedY + 1, 1);
    stack_.pushShadow(l, r, seedY - 1, -1);
    processStack();
  }

 private:
  // Scores of count pixels from (x, y) into out.
  void maskRow(unsigned char* out, int x, int y, int count) {
    // pixels_ holds one row, so count must not exceed the width.
    Kind::read(bitmap_, pixels_.data(), x, y, count);
    for (int i = 0; i < count; ++i) {
      const Reference v = Kind::values(pixels_[size_t(i)]);
      int hue = std::abs(v.hue - reference_.hue);
      // Hue runs round a circle of 3600 steps, so the shorter way counts: 3590 and 10 are 20
      // apart, not 3580.
      if (hue > 1800) hue = 3600 - hue;
      int score = channelScore(hue, tolerance_[0]);
      // The worst channel decides, so a pixel that fails in one of them scores 0 whatever the
      // others say.
      score = std::min(score, channelScore(std::abs(v.saturation - reference_.saturation), tolerance_[1]));
      score = std::min(score, channelScore(std::abs(v.brightness - reference_.brightness), tolerance_[2]));
      score = std::min(score, channelScore(std::abs(v.alpha - reference_.alpha), tolerance_[3]));
      out[i] = static_cast<unsigned char>(score);
    }
  }

  unsigned char* visitedRow(int y) { return visited_.data() + size_t(y) * size_t(width_); }

  // Marks count pixels from (x, y) visited and stores their scores by maximum.
  void store(const unsigned char* scores, int x, int y, int count) {
    if (count <= 0) return;
    // Visited means scanned, not filled: pixels with score 0 are marked too and are not a reason
    // to scan again.
    std::memset(visitedRow(y) + x, 255, size_t(count));
    // Taking the maximum lets a pixel be scanned twice without lowering its score.
    result_.compositeMax(scores, x, y, count, 1);
  }

  // Non-zero pixels from x rightwards up to the first zero or the edge.
  int extendRight(int x, int y) {
    // A start outside the bitmap counts as an empty run; the fill relies on this when the seed is
    // in column 0.
    if (x < 0 || x >= width_ || y < 0 || y >= height_) return 0;
    unsigned char piece[16];
    int found = 0;
    // Working in pieces of 16 avoids reading the whole rest of the row when the run is short.
    // Pixels of a piece beyond the stopping one are not stored, since nothing yet connects them to
    // the fill.
    for (int start = x; start < width_; start += 16) {
      const int n = std::min(16, width_ - start);
      maskRow(piece, start, y, n);
      int i = 0;
      while (i < n && piece[i]) ++i;
      // The stopping zero pixel counts as scanned.
      store(piece, start, y, i < n ? i + 1 : n);
      found += i;
      if (i < n) return found;
    }
    return found;
  }

  // The mirror image of extendRight, from x down to column 0.
  int extendLeft(int x, int y) {
    if (x < 0 || x >= width_ || y < 0 || y >= height_) return 0;
    unsigned char piece[16];
    int found = 0;
    for (int end = x; end >= 0; end -= 16) {
      // From x = 20 the pieces are columns 5 .. 20 and then 0 .. 4.
      const int start = std::max(0, end - 15);
      const int n = end - start + 1;
      maskRow(piece, start, y, n);
      int i = n - 1;
      while (i >= 0 && piece[i]) --i;
      // Scanned: i + 1 .. n - 1, and the stopping zero pixel at i.
      const int from = std::max(i, 0);
      store(piece + from, start + from, y, n - from);
      // If no pixel stopped the scan, i is -1 and all n count; with n = 16 and a zero at i = 9,
      // six count and seven are stored.
      found += n - 1 - i;
      if (i >= 0) return found;
    }
    return found;
  }

  // A stack of pending shadows takes the place of recursion, so a large area cannot exhaust the
  // call stack. It runs dry because a shadow that is not skipped marks at least one new pixel.
  void processStack() {
    Shadow s;
    while (stack_.popShadow(s)) processShadow(s);
  }

  // Scans one shadow and passes its filled runs on to the next row. Rows connect only through a
  // shared column, so pixels that touch just at a corner do not join.
  void processShadow(const Shadow& s) {
    const int y = s.row, d = s.direction;
    if (y < 0 || y >= height_) return;
    const int l = std::max(s.left, 0), r = std::min(s.right, width_ - 1);
    if (l > r) return;
    const unsigned char* seen = visitedRow(y);
    // This test ends the fill: without it, shadows would be sent back and forth between finished
    // rows.
    if (std::all_of(seen + l, seen + r + 1, [](unsigned char v) { return v != 0; })) return;

    // extendLeft counts column l itself, hence the - 1: a run over 7 .. 10 with l = 10 returns 4
    // and gives el = 3. If l scores 0, the max keeps el at 0.
    const int el = std::max(extendLeft(l, y) - 1, 0);
    const int er = std::max(extendRight(r, y) - 1, 0);

    // The scores stay in rowBuffer_ while the runs are cut out below; the extensions use their own
    // small buffers.
    unsigned char* scores = rowBuffer_.data();
    maskRow(scores, l, y, r - l + 1);
    store(scores, l, y, r - l + 1);

    const int next = y + d;
    if (next >= 0 && next < height_) {
      bool first = true;
      for (int x = l; x <= r;) {
        if (!scores[x - l]) {
          ++x;
          continue;
        }
        int end = x;
        while (end < r && scores[end + 1 - l]) ++end;
        int runLeft = x, runRight = end;
        // Only a run that touches an end of the shadow takes over the extension found there.
        if (first && x == l) runLeft -= el;
        if (end == r) runRight += er;
        stack_.pushShadow(runLeft, runRight, next, d);
        first = false;
        x = end + 1;
      }
    }
    // The extensions beyond the shadow reach back over the row it came from.
    if (el > 1) stack_.pushShadow(l - el, l - 2, y - d, -d);
    if (er > 1) stack_.pushShadow(r + 2, r + er, y - d, -d);
  }

  OBitmap& bitmap_;
  MutableIntensityMap& result_;
  // Must be declared before the buffers, which are sized from them: members are initialised in the
  // order of declaration.
  const int width_, height_;
  std::vector<unsigned char> visited_;
  std::vector<unsigned char> rowBuffer_;
  // Scratch space for maskRow, overwritten by each call.
  std::vector<typename Kind::Pixel> pixels_;
  ShadowStack stack_;
  Reference reference_{};
  Tolerance tolerance_[4];
};

// The column or row under a coordinate, held inside 0 .. size - 1.
int clampedPixel(double v, int size) {
  // For a size of 10, 3.7 gives 3, -0.2 gives 0 and 12.5 gives 9, so a point off the layer seeds
  // from the border. The range is checked before the cast, as converting a double too large for
  // int is undefined.
  const double f = std::floor(v);
  if (!(f > 0)) return 0;  // also NaN
  if (f > size - 1) return size - 1;
  return int(f);
}

}  // namespace

// Takes the document point into the layer's pixels, fills from there and returns a selection as
// large as the bitmap under the layer's own transform, so that both line up. Answers null without
// a bitmap, for an empty one, or when the map cannot be made.
std::shared_ptr<BitmapMarquee> BitmapMarquee::initFillMarqueeWithLayer(const BitmapHolder& layer, QPointF point,
                                                                       double hueFull, double hueZero,
                                                                       double saturationFull, double saturationZero,
                                                                       double brightnessFull, double brightnessZero,
                                                                       double alphaFull, double alphaZero) {
  // This pointer keeps the bitmap alive during the fill, as FillState holds only a reference.
  const std::shared_ptr<OBitmap> bitmap = layer.bitmap();
  if (!bitmap || bitmap->pixelsWide() < 1 || bitmap->pixelsHigh() < 1) return nullptr;
  const int width = bitmap->pixelsWide(), height = bitmap->pixelsHigh();
  const HVAffineTransform transform = layer.currentTransform();
  const QPointF p = transform.inverseTransform().transformPoint(point);
  const int seedX = clampedPixel(p.x(), width), seedY = clampedPixel(p.y(), height);

  // The order is the one maskRow indexes by. Two hues are at most 1800 apart, so a hue tolerance
  // of 1 takes in all of them.
  const Tolerance tolerances[4] = {makeTolerance(hueFull, hueZero, 1800),
                                   makeTolerance(saturationFull, saturationZero, 255),
                                   makeTolerance(brightnessFull, brightnessZero, 255),
                                   makeTolerance(alphaFull, alphaZero, 255)};
  auto result = MutableIntensityMap::initWithSize(width, height);
  if (!result) return nullptr;
  if (bitmap->isCMYKA()) {
    // The temporary is gone at the end of the statement, before the map it refers to is moved on.
    FillState<CMYKAKind>(*bitmap, *result, tolerances).fill(seedX, seedY);
  } else {
    FillState<RGBAKind>(*bitmap, *result, tolerances).fill(seedX, seedY);
  }
  return initWithIntensityMap(std::move(result), transform);
}

std::shared_ptr<BitmapMarquee> BitmapMarquee::initFillMarqueeWithLayer(const BitmapHolder& layer, QPointF point,
                                                                       double hueFull, double hueZero,
                                                                       double saturationFull, double saturationZero,
                                                                       double brightnessFull, double brightnessZero) {
  // Alpha tolerances of 0 admit only pixels whose alpha equals the seed's.
  return initFillMarqueeWithLayer(layer, point, hueFull, hueZero, saturationFull, saturationZero, brightnessFull,
                                  brightnessZero, 0, 0);
}
