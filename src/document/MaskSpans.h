#pragma once
// Span arithmetic shared by the masks and the intensity maps: how a weight
// combines into a buffer byte, and how a span splits around an inclusive
// column range. Plain loops the compiler vectorises; no calls per pixel.
#include <algorithm>
#include <cstdint>
#include <cstring>

namespace maskspans {

// Combine types of selections, masks and maps.
inline constexpr int kAdd = 0;
inline constexpr int kSubtract = 1;
inline constexpr int kIntersect = 2;

// A span of `count` pixels from column x, split around the columns
// first .. last: [0, lead) lies left of them, [lead, end) inside, [end, count)
// right of them. An empty range (first > last) leaves nothing inside.
struct Split {
  int lead;
  int end;
};

inline Split split(int x, int count, int first, int last) {
  const int64_t lead = std::clamp<int64_t>(int64_t(first) - x, 0, count);
  const int64_t end = std::clamp<int64_t>(int64_t(last) + 1 - x, lead, count);
  return {int(lead), int(end)};
}

inline void zero(unsigned char* buffer, int count) {
  if (count > 0) std::memset(buffer, 0, size_t(count));
}

// Zeroes the bytes only for the intersect type: outside a combining mask
// only intersect changes the buffer.
inline void zeroForIntersect(unsigned char* buffer, int count, int type) {
  if (type == kIntersect) zero(buffer, count);
}

// Combines one constant weight into count buffer bytes.
inline void combineConstant(unsigned char* buffer, int count, unsigned char w, int type) {
  if (count <= 0) return;
  switch (type) {
    case kAdd:
      if (w == 255) {
        std::memset(buffer, 255, size_t(count));
      } else if (w != 0) {
        for (int i = 0; i < count; ++i) buffer[i] = std::max(buffer[i], w);
      }
      break;
    case kSubtract:
      if (w == 255) {
        std::memset(buffer, 0, size_t(count));
      } else if (w != 0) {
        for (int i = 0; i < count; ++i) buffer[i] = buffer[i] > w ? uint8_t(buffer[i] - w) : uint8_t(0);
      }
      break;
    case kIntersect:
      if (w == 0) {
        std::memset(buffer, 0, size_t(count));
      } else if (w != 255) {
        for (int i = 0; i < count; ++i) buffer[i] = std::min(buffer[i], w);
      }
      break;
    default:
      break;
  }
}

// Combines count weights into count buffer bytes.
inline void combineRow(unsigned char* __restrict buffer, const unsigned char* __restrict weights, int count,
                       int type) {
  switch (type) {
    case kAdd:
      for (int i = 0; i < count; ++i) buffer[i] = std::max(buffer[i], weights[i]);
      break;
    case kSubtract:
      for (int i = 0; i < count; ++i)
        buffer[i] = buffer[i] > weights[i] ? uint8_t(buffer[i] - weights[i]) : uint8_t(0);
      break;
    case kIntersect:
      for (int i = 0; i < count; ++i) buffer[i] = std::min(buffer[i], weights[i]);
      break;
    default:
      break;
  }
}

// Replaces each byte v by table[v] (entries 0 .. 255).
inline void applyTable(unsigned char* buffer, int count, const int table[256]) {
  for (int i = 0; i < count; ++i) buffer[i] = uint8_t(table[buffer[i]]);
}

}  // namespace maskspans
