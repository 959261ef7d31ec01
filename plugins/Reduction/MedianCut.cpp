/*
 * Implements the histogram storage and the box operations from which a median cut is assembled. A
 * caller fills a ColorCube, starts with one box around all of it, then alternates findLargestBox
 * and divideBox until it has enough boxes, and finally asks getBoxColor for a colour from each.
 * The functions keep no state of their own: the cube and the caller's box array carry everything
 * between calls.
 */
#include "MedianCut.h"

#include <algorithm>

ColorCube::Row& ColorCube::makeRow(int r, int g) {
  // Red and green form one index: red 2, green 3 is slot 515.
  auto& slot = rows_[size_t(r * 256 + g)];
  if (!slot) slot = std::make_unique<Row>(Row{});
  return *slot;
}

void ColorCube::clear() {
  for (auto& row : rows_) row.reset();
}

int64_t cntArea(const ColorCube& cube, int r0, int g0, int b0, int r1, int g1, int b1) {
  int64_t sum = 0;
  for (int r = r0; r <= r1; ++r)
    for (int g = g0; g <= g1; ++g)
      if (const ColorCube::Row* row = cube.row(r, g))
        for (int b = b0; b <= b1; ++b) sum += (*row)[size_t(b)];
  return sum;
}

bool isEmpty(const ColorCube& cube, int r0, int g0, int b0, int r1, int g1, int b1) {
  return cntArea(cube, r0, g0, b0, r1, g1, b1) == 0;
}

bool isUnitBox(const ColorBox& box) {
  return box.rMax <= box.rMin && box.gMax <= box.gMin && box.bMax <= box.bMin;
}

// Each loop tests the slab one value thick at a bound: with reds only in 40 to 90, rMin climbs to
// 40 and rMax drops to 90. The min < max test stops an empty box at one value per axis, so bounds
// never cross.
void shrinkBox(const ColorCube& cube, ColorBox& b) {
  while (b.rMin < b.rMax && isEmpty(cube, b.rMin, b.gMin, b.bMin, b.rMin, b.gMax, b.bMax)) ++b.rMin;
  while (b.rMin < b.rMax && isEmpty(cube, b.rMax, b.gMin, b.bMin, b.rMax, b.gMax, b.bMax)) --b.rMax;
  while (b.gMin < b.gMax && isEmpty(cube, b.rMin, b.gMin, b.bMin, b.rMax, b.gMin, b.bMax)) ++b.gMin;
  while (b.gMin < b.gMax && isEmpty(cube, b.rMin, b.gMax, b.bMin, b.rMax, b.gMax, b.bMax)) --b.gMax;
  while (b.bMin < b.bMax && isEmpty(cube, b.rMin, b.gMin, b.bMin, b.rMax, b.gMax, b.bMin)) ++b.bMin;
  while (b.bMin < b.bMax && isEmpty(cube, b.rMin, b.gMin, b.bMax, b.rMax, b.gMax, b.bMax)) --b.bMax;
}

int64_t boxSize(const ColorBox& box, int weight) {
  const int64_t L = std::max({box.rMax - box.rMin, box.gMax - box.gMin, box.bMax - box.bMin});
  // Weight 256 reduces this to count * 256, weight 0 to L * 256. A count of 1000 with L = 10 and
  // weight 128 gives 990 * 128 + 2560 = 129280.
  return (box.count - L) * weight + L * 256;
}

int findLargestBox(const ColorBox* boxes, int n, int weight) {
  int best = -1;
  int64_t bestSize = 0;
  for (int i = 0; i < n; ++i) {
    if (isUnitBox(boxes[i])) continue;
    const int64_t size = boxSize(boxes[i], weight);
    // The best < 0 test accepts the first divisible box even when it scores 0.
    if (best < 0 || size > bestSize) {
      best = i;
      bestSize = size;
    }
  }
  return best;
}

void divideBox(const ColorCube& cube, ColorBox* boxes, int newIndex, int index) {
  ColorBox& box = boxes[index];
  ColorBox& other = boxes[newIndex];
  other = box;
  const int dr = box.rMax - box.rMin, dg = box.gMax - box.gMin, db = box.bMax - box.bMin;
  // Ties go to the later axis.
  int32_t ColorBox::*lower, ColorBox::*upper;
  // Sides of 20, 20 and 5 split green; three equal sides split blue.
  if (dr > dg && dr > db) {
    lower = &ColorBox::rMin;
    upper = &ColorBox::rMax;
  } else if (dg > db) {
    lower = &ColorBox::gMin;
    upper = &ColorBox::gMax;
  } else {
    lower = &ColorBox::bMin;
    upper = &ColorBox::bMax;
  }
  // Bounds 40 to 90 give 65, hence 40 to 65 and 66 to 90. The box must not be a unit box, or the
  // upper half would start past its end.
  const int32_t mid = (box.*lower + box.*upper) / 2;
  box.*upper = mid;
  other.*lower = mid + 1;
  shrinkBox(cube, box);
  shrinkBox(cube, box);
  box.count = cntArea(cube, box.rMin, box.gMin, box.bMin, box.rMax, box.gMax, box.bMax);
  // other still holds the whole count from the copy, so subtracting gives the rest without a
  // second scan.
  other.count -= box.count;
}

void getBoxColor(const ColorCube& cube, const ColorBox& box, int* r, int* g, int* b, int weight) {
  int64_t R = 0, G = 0, B = 0, N = 0;
  for (int ri = box.rMin; ri <= box.rMax; ++ri)
    for (int gi = box.gMin; gi <= box.gMax; ++gi)
      if (const ColorCube::Row* row = cube.row(ri, gi))
        for (int bi = box.bMin; bi <= box.bMax; ++bi) {
          const int64_t n = (*row)[size_t(bi)];
          R += ri * n;
          G += gi * n;
          B += bi * n;
          N += n;
        }
  // An empty box would divide by zero; its means stay 0 instead.
  if (N > 0) {
    R /= N;
    G /= N;
    B /= N;
  }
  auto blend = [weight](int64_t mean, int lo, int hi) {
    const int c = (((lo + hi) * (hi - lo + 1)) >> 9) + lo;
    return int((weight * mean + (256 - weight) * c) >> 8);
  };
  *r = blend(R, box.rMin, box.rMax);
  *g = blend(G, box.gMin, box.gMax);
  *b = blend(B, box.bMin, box.bMax);
}
