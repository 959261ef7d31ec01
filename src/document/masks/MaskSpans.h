#pragma once
// Span arithmetic shared by the masks and the intensity maps: how a weight
// combines into a buffer byte, and how a span splits around an inclusive
// column range. Plain loops the compiler vectorises; no calls per pixel.
#include <algorithm>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

// The three combinations on 16 bytes at a time where SSE2 is there (always
// on x86-64): maximum, saturating difference, minimum. Answers how many
// leading bytes were done; the scalar loops finish the rest.
#if defined(__SSE2__)
template <class Weight>
inline int combineVector(unsigned char* buffer, Weight weightAt, int count, int type) {
  int i = 0;
  auto run = [&](auto op) {
    for (; i + 16 <= count; i += 16) {
      const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(buffer + i));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(buffer + i), op(b, weightAt(i)));
    }
  };
  switch (type) {
    case kAdd: run([](__m128i b, __m128i w) { return _mm_max_epu8(b, w); }); break;
    case kSubtract: run([](__m128i b, __m128i w) { return _mm_subs_epu8(b, w); }); break;
    case kIntersect: run([](__m128i b, __m128i w) { return _mm_min_epu8(b, w); }); break;
    default: break;
  }
  return i;
}
#endif

// Combines one constant weight into count buffer bytes.
inline void combineConstant(unsigned char* buffer, int count, unsigned char w, int type) {
  if (count <= 0) return;
  if ((type == kAdd && w == 255) || (type == kSubtract && w == 255) || (type == kIntersect && w == 0)) {
    std::memset(buffer, type == kAdd ? 255 : 0, size_t(count));
    return;
  }
  if ((type != kIntersect && w == 0) || (type == kIntersect && w == 255)) return;  // changes nothing
  int i = 0;
#if defined(__SSE2__)
  const __m128i wv = _mm_set1_epi8(static_cast<char>(w));
  i = combineVector(buffer, [wv](int) { return wv; }, count, type);
#endif
  switch (type) {
    case kAdd:
      for (; i < count; ++i) buffer[i] = std::max(buffer[i], w);
      break;
    case kSubtract:
      for (; i < count; ++i) buffer[i] = buffer[i] > w ? uint8_t(buffer[i] - w) : uint8_t(0);
      break;
    case kIntersect:
      for (; i < count; ++i) buffer[i] = std::min(buffer[i], w);
      break;
    default:
      break;
  }
}

// Combines count weights into count buffer bytes.
inline void combineRow(unsigned char* __restrict buffer, const unsigned char* __restrict weights, int count,
                       int type) {
  int i = 0;
#if defined(__SSE2__)
  i = combineVector(
      buffer, [weights](int at) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(weights + at)); }, count,
      type);
#endif
  switch (type) {
    case kAdd:
      for (; i < count; ++i) buffer[i] = std::max(buffer[i], weights[i]);
      break;
    case kSubtract:
      for (; i < count; ++i) buffer[i] = buffer[i] > weights[i] ? uint8_t(buffer[i] - weights[i]) : uint8_t(0);
      break;
    case kIntersect:
      for (; i < count; ++i) buffer[i] = std::min(buffer[i], weights[i]);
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
