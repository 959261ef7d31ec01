// Mask(DistanceLabels): how far each covered pixel lies inside the mask, as
// a chamfer distance (17 units a pixel) to the nearest uncovered pixel of
// the bounds, found by a bucket-queue (Dial) shortest-path search. Integer
// weights keep the search exact; the circular buckets hold only the frontier.
#include "document/masks/Mask.h"

#include "kit/HVMaths.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace {

constexpr int kUnreached = 0x7FFFFFFF;
constexpr int kFrame = 3;  // zero rows and columns around the bounds, the longest move's reach

struct Move {
  int dx, dy, weight;
};

// 17 times the move's length, rounded half up.
int moveWeight(int dx, int dy) { return int(HVRound(17.0 * std::sqrt(double(dx * dx + dy * dy)))); }

// The moves of the search by accuracy: 4, 8, 16 or 32 of them, none below 0.
int buildMoves(int accuracy, Move moves[32]) {
  int n = 0;
  auto add = [&](int dx, int dy) { moves[n++] = {dx, dy, moveWeight(dx, dy)}; };
  if (accuracy >= 0) add(0, -1), add(0, 1), add(-1, 0), add(1, 0);
  if (accuracy >= 1) add(-1, -1), add(1, -1), add(-1, 1), add(1, 1);
  if (accuracy >= 2) add(-1, -2), add(1, -2), add(-1, 2), add(1, 2), add(-2, -1), add(2, -1), add(-2, 1), add(2, 1);
  if (accuracy >= 3) {
    add(-1, -3), add(1, -3), add(-1, 3), add(1, 3), add(-3, -1), add(3, -1), add(-3, 1), add(3, 1);
    add(-2, -3), add(2, -3), add(-2, 3), add(2, 3), add(-3, -2), add(3, -2), add(-3, 2), add(3, 2);
  }
  return n;
}

}  // namespace

void Mask::createDistanceLabelsWithAccuracy(int accuracy) {
  if (labelData_) return;
  labelMaximum_ = 0;
  const int64_t width = int64_t(maxX_) - minX_ + 1;
  const int64_t height = int64_t(maxY_) - minY_ + 1;
  const int64_t perRow = width + 2 * kFrame;
  // Empty bounds have nothing to label; bounds whose array could not be
  // indexed by an int are left unlabelled too (every label reads 0).
  if (width < 1 || height < 1 || perRow * (height + 2 * kFrame) > INT_MAX) {
    labelData_ = std::make_unique<std::vector<int>>();
    labels_ = nullptr;
    labelsPerRow_ = 0;
    return;
  }
  const int W = int(width), H = int(height), P = int(perRow);
  labelData_ = std::make_unique<std::vector<int>>(size_t(P) * size_t(H + 2 * kFrame), 0);
  labelsPerRow_ = P;
  labels_ = labelData_->data() + kFrame * P + kFrame;
  int* const labels = labels_;

  // Coverage: every covered pixel starts unreached, every other at 0.
  constexpr int kPiece = 512;
  unsigned char span[kPiece];
  bool anyCovered = false;
  for (int r = 0; r < H; ++r) {
    int* out = labels + int64_t(r) * P;
    for (int c = 0; c < W; c += kPiece) {
      const int n = std::min(kPiece, W - c);
      getSpan(span, minX_ + c, minY_ + r, n);
      for (int i = 0; i < n; ++i)
        if (span[i]) out[c + i] = kUnreached, anyCovered = true;
    }
  }
  if (!anyCovered) return;

  Move moves[32];
  const int moveCount = buildMoves(accuracy, moves);
  int offsets[32];
  int maxWeight = 0;
  for (int i = 0; i < moveCount; ++i) {
    offsets[i] = moves[i].dy * P + moves[i].dx;
    maxWeight = std::max(maxWeight, moves[i].weight);
  }
  const int B = std::max(2, HVHigherPowerOfTwo(maxWeight));
  const int bucketMask = B - 1;
  std::vector<std::vector<int>> buckets(static_cast<size_t>(B));
  for (auto& b : buckets) b.reserve(256);

  // Seeds: the unreached neighbours of every uncovered pixel of the bounds.
  bool queued = false;
  for (int r = 0; r < H; ++r) {
    for (int c = 0; c < W; ++c) {
      const int pos = r * P + c;
      if (labels[pos] != 0) continue;
      for (int m = 0; m < moveCount; ++m) {
        if (labels[pos + offsets[m]] == kUnreached) {
          buckets[size_t(moves[m].weight & bucketMask)].push_back(pos + offsets[m]);
          queued = true;
        }
      }
    }
  }

  if (queued) {
    // Each bucket is emptied at its distance d; a move lands at d + weight,
    // which is never d's own bucket since every weight is below B.
    std::vector<int> current;
    current.reserve(256);
    int last = 0;
    for (int d = 0; d < last + B; ++d) {
      current.swap(buckets[size_t(d & bucketMask)]);
      for (auto it = current.rbegin(); it != current.rend(); ++it) {
        const int pos = *it;
        if (labels[pos] <= d) continue;
        labels[pos] = d;
        last = d;
        for (int m = 0; m < moveCount; ++m)
          if (labels[pos + offsets[m]] == kUnreached)
            buckets[size_t((d + moves[m].weight) & bucketMask)].push_back(pos + offsets[m]);
      }
      current.clear();
    }
    labelMaximum_ = last;
    return;
  }

  // Nothing touches an uncovered pixel (a fully covered rectangle, or no
  // moves at all): covered pixels take the distance to the bounds' border,
  // 17 for the outermost ring and 17 more for each ring inwards.
  for (int r = 0; r < H; ++r) {
    int* out = labels + int64_t(r) * P;
    const int ry = std::min(r, H - 1 - r);
    for (int c = 0; c < W; ++c) {
      if (out[c] != kUnreached) continue;
      const int ring = std::min({ry, c, W - 1 - c});
      out[c] = 17 * (ring + 1);
      labelMaximum_ = std::max(labelMaximum_, out[c]);
    }
  }
}

void Mask::getDistanceLabels(int* buffer, int x, int y, int count) const {
  if (count <= 0) return;
  std::fill(buffer, buffer + count, 0);
  if (!labels_ || y < minY_ || y > maxY_) return;
  const int64_t lo = std::clamp<int64_t>(int64_t(minX_) - x, 0, count);
  const int64_t hi = std::clamp<int64_t>(int64_t(maxX_) + 1 - x, lo, count);
  const int* src = labels_ + int64_t(y - minY_) * labelsPerRow_ + (x + lo - minX_);
  std::copy(src, src + (hi - lo), buffer + lo);
}
