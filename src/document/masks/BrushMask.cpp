/*
 * Collects brush stamps in a coverage map and reads them back limited by a template. compositeAt
 * widens the process area and merges the current footprint into the map, which coverage() makes on
 * first need. getSpan takes the inherited weights and lowers them to the template's, and addSpan
 * builds on getSpan once a template is set. Stamp positions are worked out in 64 bits, so centres
 * near the int limits do not wrap.
 */
#include "document/masks/BrushMask.h"

#include "document/masks/MaskSpans.h"
#include "document/masks/MutableIntensityMap.h"
#include "platform/BitmapImageRep.h"
#include "platform/Color.h"

#include <algorithm>
#include <limits>

namespace {

// The empty minimum lies above the empty maximum, so the first stamp replaces both through plain
// min and max. Even maximum - minimum + 1 of the empty area, -2147483647, still fits an int.
constexpr int kEmptyMin = 1 << 30;
constexpr int kEmptyMax = -(1 << 30);
// Template weights are read into a stack buffer this many at a time.
constexpr int kPiece = 256;

int clampToInt(int64_t v) {
  return int(std::clamp<int64_t>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

}  // namespace

BrushMask::BrushMask(int x, int y, int width, int height)
    : BitmapMask(x, y, width, height), brushData_(std::make_shared<const Footprint>(1, 255)) {
  brushMap_ = brushData_->data();
  resetProcessArea();
}

BrushMask::~BrushMask() = default;

MutableIntensityMap* BrushMask::coverage() {
  // The qualified call is essential: the virtual setUpMask would come back to coverage() with
  // mapInitialized_ still false and recurse without end.
  if (!mapInitialized_) BitmapMask::setUpMask();
  // A blank BitmapMask always makes a mutable map (or none for an empty size).
  if (!coverage_) coverage_ = dynamic_cast<MutableIntensityMap*>(map_.get());
  return coverage_;
}

void BrushMask::setUpMask() {
  coverage();
  if (template_) template_->setUpMask();
}

void BrushMask::setTemplate(std::shared_ptr<Mask> mask) {
  if (mask.get() == this) return;
  template_ = std::move(mask);
  // A template arriving after the set-up would otherwise read as all 0.
  if (template_ && mapInitialized_) template_->setUpMask();
}

void BrushMask::setBrushData(std::shared_ptr<const Footprint> data, int width, int height) {
  if (!data || width < 1 || height < 1) return;
  // The product is taken in 64 bits, since a size such as 60000 × 60000 would overflow an int and
  // could slip past the test. Longer data is accepted and its tail is unused.
  if (int64_t(data->size()) < int64_t(width) * height) return;
  brushData_ = std::move(data);
  // brushMap_ is a bare pointer into brushData_, so the two have to change together.
  brushMap_ = brushData_->data();
  brushWidth_ = width;
  brushHeight_ = height;
}

void BrushMask::resetProcessArea() {
  processMinX_ = processMinY_ = kEmptyMin;
  processMaxX_ = processMaxY_ = kEmptyMax;
}

void BrushMask::compositeAt(int x, int y) {
  const int W = brushWidth_;
  const int H = brushHeight_;
  // An odd footprint is centred exactly, while an even one reaches one pixel further left and
  // down: at x = 10, a width of 5 covers 8 to 12 and a width of 4 covers 8 to 11.
  const int64_t left = int64_t(x) - W / 2;
  const int64_t bottom = int64_t(y) - H / 2;
  // The area grows before the map is consulted, so a stamp wholly outside the mask still counts as
  // touched.
  processMinX_ = std::min(processMinX_, clampToInt(left));
  processMinY_ = std::min(processMinY_, clampToInt(bottom));
  processMaxX_ = std::max(processMaxX_, clampToInt(left + W - 1));
  processMaxY_ = std::max(processMaxY_, clampToInt(bottom + H - 1));

  MutableIntensityMap* map = coverage();
  if (!map) return;
  const int64_t mx = left - minX_;
  const int64_t my = bottom - minY_;
  // Entirely outside: nothing to clip, and the corner might not fit an int.
  if (mx >= map->width() || my >= map->height() || mx + W <= 0 || my + H <= 0) return;
  if (airbrush_)
    map->compositeMax(brushMap_, int(mx), int(my), W, H, density_);
  else
    map->compositeMax(brushMap_, int(mx), int(my), W, H);
}

void BrushMask::getSpan(unsigned char* buffer, int x, int y, int count) const {
  if (count <= 0) return;
  BitmapMask::getSpan(buffer, x, y, count);
  if (!template_) return;
  unsigned char limit[kPiece];
  for (int done = 0; done < count;) {
    const int n = std::min(kPiece, count - done);
    unsigned char* b = buffer + done;
    template_->getSpan(limit, clampToInt(int64_t(x) + done), y, n);
    // Taking the smaller weight caps the paint at the selection: coverage 200 under a template
    // weight of 120 gives 120, and coverage 80 stays 80.
    for (int i = 0; i < n; ++i) b[i] = std::min(b[i], limit[i]);
    done += n;
  }
}

void BrushMask::addSpan(unsigned char* buffer, int x, int y, int count) const {
  if (!template_) return BitmapMask::addSpan(buffer, x, y, count);
  if (count <= 0) return;
  unsigned char weights[kPiece];
  for (int done = 0; done < count;) {
    const int n = std::min(kPiece, count - done);
    // The template limit has to be applied before combining. Lowering the buffer afterwards would
    // also cut what earlier masks had put there.
    getSpan(weights, clampToInt(int64_t(x) + done), y, n);
    maskspans::combineRow(buffer + done, weights, n, marqueeType_);
    done += n;
  }
}

std::vector<uint8_t> BrushMask::TIFFRepresentation() const {
  const int W = brushWidth_;
  const int H = brushHeight_;
  auto rep = BitmapImageRep::initWithBitmapDataPlanes(nullptr, W, H, 8, 2, true, false, NSCalibratedWhiteColorSpace);
  if (!rep) return {};
  for (int r = 0; r < H; ++r) {
    // Footprint rows run from the bottom and image rows from the top, so with H = 3 image row 0
    // reads footprint row 2.
    const unsigned char* src = brushMap_ + int64_t(H - 1 - r) * W;  // image rows top first
    // Rows are stepped by bytesPerRow, which may be larger than the 2 * W bytes in use.
    unsigned char* dst = rep->bitmapData() + int64_t(r) * rep->bytesPerRow();
    for (int i = 0; i < W; ++i) dst[2 * i] = dst[2 * i + 1] = src[i];
  }
  return rep->TIFFRepresentationUsingCompression(NSTIFFCompressionLZW, 0);
}
