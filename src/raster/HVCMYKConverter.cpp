/*
 * Converts ink values to RGB in integer arithmetic over tables filled once by the constructor. The
 * exact path turns each ink into a coverage, splits the area among the ink combinations, adds
 * their weighted colours and then applies black. The approximate path reads a cube of exact
 * results computed without black and applies black through a second table. Both paths clamp their
 * inks before indexing.
 */
#include "raster/HVCMYKConverter.h"

#include <algorithm>
#include <cmath>

namespace {
// Inks outside 0..255 would index past the tables.
inline int ink(int v) { return std::clamp(v, 0, 255); }
}  // namespace

// The local static is initialised once, even when several threads make the first call together.
HVCMYKConverter* HVCMYKConverter::sharedCMYKConverter() {
  static HVCMYKConverter* const shared = new HVCMYKConverter();  // lives as long as the process
  return shared;
}

HVCMYKConverter::HVCMYKConverter()
    : gammaValue(0.5),
      Cmy_r(1.0), Cmy_g(0.0), Cmy_b(0.0),
      cMy_r(0.0), cMy_g(0.294118), cMy_b(0.015686),
      CMy_r(1.0), CMy_g(0.811765), CMy_b(0.0),
      cmY_r(0.090196), cmY_g(0.0), cmY_b(0.164706),
      CmY_r(1.0), CmY_g(0.0), CmY_b(0.160784),
      cMY_r(0.007843), cMY_g(0.309804), cMY_b(1.0),
      CMY_r(1.0), CMY_g(1.0), CMY_b(1.0) {
  buildTables();
}

// The order matters: the black table needs the ink curve, and the cube is filled by convertToRGB,
// which reads both the weighted tables and the curve.
void HVCMYKConverter::buildTables() {
  auto weighted = [](int* table, double colour) {
    // Full weight of a colour component of 1.0 gives 255 × 16 = 4080, and half weight, w = 512,
    // gives 2040.
    for (int w = 0; w <= 1024; ++w) table[w] = static_cast<int>(w * colour * 255.0 * 16.0 / 1024.0);
  };
  weighted(Cmy_r_table, Cmy_r), weighted(Cmy_g_table, Cmy_g), weighted(Cmy_b_table, Cmy_b);
  weighted(cMy_r_table, cMy_r), weighted(cMy_g_table, cMy_g), weighted(cMy_b_table, cMy_b);
  weighted(CMy_r_table, CMy_r), weighted(CMy_g_table, CMy_g), weighted(CMy_b_table, CMy_b);
  weighted(cmY_r_table, cmY_r), weighted(cmY_g_table, cmY_g), weighted(cmY_b_table, cmY_b);
  weighted(CmY_r_table, CmY_r), weighted(CmY_g_table, CmY_g), weighted(CmY_b_table, CmY_b);
  weighted(cMY_r_table, cMY_r), weighted(cMY_g_table, cMY_g), weighted(cMY_b_table, cMY_b);
  weighted(CMY_r_table, CMY_r), weighted(CMY_g_table, CMY_g), weighted(CMY_b_table, CMY_b);

  for (int v = 0; v < 256; ++v) {
    // The curve ends at 256 rather than 255, so that full ink is exactly one under a shift by 8.
    // With exponent 0.5, ink 64 already gives 128, half coverage.
    const double g = std::floor(256.0 * std::pow(v / 255.0, gammaValue) + 0.5);
    cmykGamma[v] = static_cast<uint16_t>(std::clamp(g, 0.0, 256.0));
  }
  for (int k = 0; k < 256; ++k)
    for (int x = 0; x < 256; ++x)
      kTable[k * 256 + x] = static_cast<uint8_t>(std::clamp((x * (256 - cmykGamma[k])) >> 8, 0, 255));
  for (int u = 0; u < 32768; ++u) {
    const int c5 = u >> 10, m5 = (u >> 5) & 31, y5 = u & 31;
    // Repeating the top bits in the low ones spreads 0..31 over the full 0..255: 31 becomes 255
    // and 16 becomes 132.
    convertToRGB(this, (c5 << 3) | (c5 >> 2), (m5 << 3) | (m5 >> 2), (y5 << 3) | (y5 >> 2), 0, &cmy2rgb[u * 3]);
  }
}

void HVCMYKConverter::convertCMYKToRGB(int c, int m, int y, int k, unsigned char* rgb) const {
  convertToRGB(this, c, m, y, k, rgb);
}

void HVCMYKConverter::convertCMYKToApproximateRGB(int c, int m, int y, int k, unsigned char* rgb) const {
  approxToRGB(this, c, m, y, k, rgb);
}

void convertToRGB(const HVCMYKConverter* t, int c, int m, int y, int k, unsigned char* rgb) {
  const int gc = t->cmykGamma[ink(c)], gm = t->cmykGamma[ink(m)], gy = t->cmykGamma[ink(y)];
  const int kk = 256 - t->cmykGamma[ink(k)];
  const int nc = 256 - gc, nm = 256 - gm, ny = 256 - gy;
  // Coverage of each combination, 0..1024 (the all-ink weight adds black: nothing).
  const int paper = (nc * nm * ny) >> 14;
  const int cyan = (gc * nm * ny) >> 14;
  const int magenta = (nc * gm * ny) >> 14;
  const int yellow = (nc * nm * gy) >> 14;
  const int cyanMagenta = (gc * gm * ny) >> 14;
  const int cyanYellow = (gc * nm * gy) >> 14;
  const int magentaYellow = (nc * gm * gy) >> 14;
  auto channel = [&](const int* CMY, const int* cMY, const int* CmY, const int* CMy, const int* cmY, const int* cMy,
                     const int* Cmy) {
    const int sum = CMY[paper] + cMY[cyan] + CmY[magenta] + CMy[yellow] + cmY[cyanMagenta] + cMy[cyanYellow] +
                    Cmy[magentaYellow];
    const int s = std::clamp(sum >> 4, 0, 255);
    // Without black kk is 256 and s passes unchanged; at k = 64 kk is 128, so 200 becomes 100; at
    // k = 255 the result is 0.
    return static_cast<unsigned char>((kk * s) >> 8);
  };
  rgb[0] = channel(t->CMY_r_table, t->cMY_r_table, t->CmY_r_table, t->CMy_r_table, t->cmY_r_table, t->cMy_r_table,
                   t->Cmy_r_table);
  rgb[1] = channel(t->CMY_g_table, t->cMY_g_table, t->CmY_g_table, t->CMy_g_table, t->cmY_g_table, t->cMy_g_table,
                   t->Cmy_g_table);
  rgb[2] = channel(t->CMY_b_table, t->cMY_b_table, t->CmY_b_table, t->CMy_b_table, t->cmY_b_table, t->cMy_b_table,
                   t->Cmy_b_table);
}

void approxToRGB(const HVCMYKConverter* t, int c, int m, int y, int k, unsigned char* rgb) {
  c = ink(c), m = ink(m), y = ink(y), k = ink(k);
  // The packing must match the one in buildTables: cyan in bits 10 to 14, magenta in 5 to 9,
  // yellow in 0 to 4. Inks 255, 0, 8 give entry 31745, byte offset 95235.
  const int index = (((c & 0xF8) << 7) | ((m & 0xF8) << 2) | ((y & 0xF8) >> 3)) * 3;
  // Black keeps all 8 bits, and its table repeats the last step of convertToRGB, so the loss of
  // precision comes from the other three inks alone.
  const uint8_t* under = &t->kTable[k * 256];
  rgb[0] = under[t->cmy2rgb[index]];
  rgb[1] = under[t->cmy2rgb[index + 1]];
  rgb[2] = under[t->cmy2rgb[index + 2]];
}
