/*
 * Writes or combines row spans that hold one constant weight inside inclusive bounds and 0 outside
 * them. setIntensity fills the table whose last entry is that weight, so the constructor runs it
 * before a span can be read. The zero tests go through the virtual getSpan and so judge a derived
 * mask by its own weights.
 */
#include "document/masks/Mask.h"

#include "document/masks/MaskSpans.h"
#include "kit/HVMaths.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <typeinfo>

Mask::Mask(int x, int y, int width, int height)
    : minX_(x), maxX_(x + width - 1), minY_(y), maxY_(y + height - 1) {
  setIntensity(1.0);
}

bool Mask::isFullMask() const { return typeid(*this) == typeid(Mask); }

void Mask::setIntensity(double f) {
  // Outside 0 .. 1 the table would leave the byte range.
  f = std::isnan(f) ? 0.0 : std::clamp(f, 0.0, 1.0);
  for (int i = 0; i < 256; ++i) transfer_[i] = int(HVRound(i * f));
  // Kept in 255ths: 0.5 is stored as 128, and intensity() then returns 128 / 255, about 0.502.
  intensity_ = int(std::floor(255 * f + 0.5));
}

void Mask::getSpan(unsigned char* buffer, int x, int y, int count) const {
  if (count <= 0) return;
  if (y < minY_ || y > maxY_) return maskspans::zero(buffer, count);
  // With x = 5, count = 10 and columns 8 .. 11, lead is 3 and end is 7: three zeros, four weights,
  // three zeros.
  const maskspans::Split s = maskspans::split(x, count, minX_, maxX_);
  maskspans::zero(buffer, s.lead);
  if (s.end > s.lead) std::memset(buffer + s.lead, fullWeight(), size_t(s.end - s.lead));
  maskspans::zero(buffer + s.end, count - s.end);
}

void Mask::addSpan(unsigned char* buffer, int x, int y, int count) const {
  if (count <= 0) return;
  if (y < minY_ || y > maxY_) return maskspans::zeroForIntersect(buffer, count, marqueeType_);
  const maskspans::Split s = maskspans::split(x, count, minX_, maxX_);
  maskspans::zeroForIntersect(buffer, s.lead, marqueeType_);
  maskspans::combineConstant(buffer + s.lead, s.end - s.lead, fullWeight(), marqueeType_);
  maskspans::zeroForIntersect(buffer + s.end, count - s.end, marqueeType_);
}

bool Mask::isZeroRow(int row, int firstColumn, int lastColumn) const {
  if (row < minY_ || row > maxY_) return true;
  const int first = std::max(firstColumn, minX_);
  const int last = std::min(lastColumn, maxX_);
  constexpr int kPiece = 256;
  unsigned char span[kPiece];
  // The 64-bit x can step past a last column of INT_MAX without overflow. 600 columns are read as
  // 256, 256 and 88.
  for (int64_t x = first; x <= last;) {
    const int n = int(std::min<int64_t>(kPiece, last - x + 1));
    getSpan(span, int(x), row, n);
    for (int i = 0; i < n; ++i)
      if (span[i]) return false;
    x += n;
  }
  return true;
}

bool Mask::isZeroCol(int column, int firstRow, int lastRow) const {
  if (column < minX_ || column > maxX_) return true;
  const int first = std::max(firstRow, minY_);
  const int last = std::min(lastRow, maxY_);
  for (int y = first; y <= last; ++y) {
    unsigned char w;
    getSpan(&w, column, y, 1);
    if (w) return false;
  }
  return true;
}
