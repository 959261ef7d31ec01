/*
 * Builds one span from several masks by letting each member in turn combine into the same buffer.
 * The bounds gathered in addMask clip the span before a member is called. They are computed from
 * the member's bounds and type at that moment, so both must be set before it is added.
 */
#include "document/masks/MaskGroup.h"

#include "document/masks/MaskSpans.h"

#include <algorithm>

// The maximum becomes 1000000 - 2000000 - 1 = -1000001, far below the minimum, so the bounds start
// out empty.
MaskGroup::MaskGroup() : MaskGroup(1000000, 1000000, -2000000, -2000000) {}

MaskGroup::MaskGroup(int x, int y, int width, int height) : Mask(x, y, width, height) {}

void MaskGroup::addMask(std::shared_ptr<Mask> mask) {
  if (!mask) return;
  const int x0 = mask->minX(), x1 = mask->maxX(), y0 = mask->minY(), y1 = mask->maxY();
  switch (mask->marqueeType()) {
    case maskspans::kAdd:
      // The union of a rectangle with an empty one is the rectangle.
      if (x0 > x1 || y0 > y1) break;
      // Intersecting 0 .. 5 with 10 .. 20 leaves minimum 10 and maximum 5. A plain union of that
      // with 30 .. 40 would give 10 .. 40, so empty bounds are replaced whole.
      if (minX_ > maxX_ || minY_ > maxY_) {
        minX_ = x0, maxX_ = x1, minY_ = y0, maxY_ = y1;
      } else {
        minX_ = std::min(minX_, x0), maxX_ = std::max(maxX_, x1);
        minY_ = std::min(minY_, y0), maxY_ = std::max(maxY_, y1);
      }
      break;
    case maskspans::kIntersect:
      minX_ = std::max(minX_, x0), maxX_ = std::min(maxX_, x1);
      minY_ = std::max(minY_, y0), maxY_ = std::min(maxY_, y1);
      break;
    default:
      break;
  }
  list_.push_back(std::move(mask));
}

std::shared_ptr<Mask> MaskGroup::collapse() {
  if (list_.empty()) return nullptr;
  if (list_.size() == 1) return list_.front();
  return shared_from_this();
}

void MaskGroup::setUpMask() {
  for (const auto& m : list_) m->setUpMask();
}

void MaskGroup::getSpan(unsigned char* buffer, int x, int y, int count) const {
  if (count <= 0) return;
  if (y < minY_ || y > maxY_) return maskspans::zero(buffer, count);
  const maskspans::Split s = maskspans::split(x, count, minX_, maxX_);
  // Members combine with what the buffer holds, so stale bytes would leak into the result.
  maskspans::zero(buffer, count);
  const int n = s.end - s.lead;
  if (n > 0)
    for (const auto& m : list_) m->addSpan(buffer + s.lead, x + s.lead, y, n);
}

void MaskGroup::addSpan(unsigned char* buffer, int x, int y, int count) const {
  if (count <= 0) return;
  if (y < minY_ || y > maxY_) return maskspans::zeroForIntersect(buffer, count, marqueeType_);
  const maskspans::Split s = maskspans::split(x, count, minX_, maxX_);
  maskspans::zeroForIntersect(buffer, s.lead, marqueeType_);
  const int n = s.end - s.lead;
  if (n > 0)
    for (const auto& m : list_) m->addSpan(buffer + s.lead, x + s.lead, y, n);
  maskspans::zeroForIntersect(buffer + s.end, count - s.end, marqueeType_);
}
