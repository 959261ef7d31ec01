#pragma once
// GIF files written by hand (Qt has no GIF writer): 8-bit LZW codes with a
// clear code often enough that the code width never grows.
#include <algorithm>
#include <cstdint>
#include <vector>

namespace giffixture {

struct Frame {
  int width, height;
  std::vector<uint8_t> indices;  // width × height palette indices (0..255)
};

inline void putCode(std::vector<uint8_t>& out, uint32_t& acc, int& bits, unsigned code, int width) {
  acc |= uint32_t(code) << bits;
  bits += width;
  while (bits >= 8) {
    out.push_back(uint8_t(acc));
    acc >>= 8;
    bits -= 8;
  }
}

// A GIF89a with a global palette of 256 RGB entries and the frames in order.
inline std::vector<uint8_t> write(const std::vector<uint8_t>& palette768, const std::vector<Frame>& frames) {
  std::vector<uint8_t> g = {'G', 'I', 'F', '8', '9', 'a'};
  auto u16 = [&](int v) {
    g.push_back(uint8_t(v));
    g.push_back(uint8_t(v >> 8));
  };
  u16(frames.front().width);
  u16(frames.front().height);
  g.push_back(0xF7);  // global table, 8 bits colour resolution, 256 entries
  g.push_back(0);
  g.push_back(0);
  g.insert(g.end(), palette768.begin(), palette768.end());
  for (const Frame& f : frames) {
    g.insert(g.end(), {0x21, 0xF9, 4, 0, 10, 0, 0, 0});  // graphic control: 0.1 s, no transparency
    g.push_back(0x2C);
    u16(0);
    u16(0);
    u16(f.width);
    u16(f.height);
    g.push_back(0);
    g.push_back(8);  // minimum code size
    std::vector<uint8_t> codes;
    uint32_t acc = 0;
    int bits = 0;
    const unsigned clear = 256, end = 257;
    int sinceClear = 0;
    putCode(codes, acc, bits, clear, 9);
    for (uint8_t v : f.indices) {
      if (sinceClear == 254) {
        putCode(codes, acc, bits, clear, 9);
        sinceClear = 0;
      }
      putCode(codes, acc, bits, v, 9);
      ++sinceClear;
    }
    putCode(codes, acc, bits, end, 9);
    if (bits > 0) codes.push_back(uint8_t(acc));
    for (size_t i = 0; i < codes.size(); i += 255) {
      const size_t n = std::min<size_t>(255, codes.size() - i);
      g.push_back(uint8_t(n));
      g.insert(g.end(), codes.begin() + long(i), codes.begin() + long(i + n));
    }
    g.push_back(0);
  }
  g.push_back(0x3B);
  return g;
}

}  // namespace giffixture
