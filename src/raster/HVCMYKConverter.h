#pragma once
// CMYK ink values to screen RGB through a small printing model: each ink
// passes a dot-gain curve, the combinations of cyan, magenta and yellow have
// fixed colours, the result is interpolated by ink coverage and black ink
// darkens it. One shared converter, built on first use and never freed.
#include <cstdint>

class HVCMYKConverter {
 public:
  static HVCMYKConverter* sharedCMYKConverter();

  HVCMYKConverter(const HVCMYKConverter&) = delete;
  HVCMYKConverter& operator=(const HVCMYKConverter&) = delete;

  // c, m, y, k in 0..255; rgb receives R, G, B.
  void convertCMYKToRGB(int c, int m, int y, int k, unsigned char* rgb) const;
  // The same through the 15-bit cube: the top 5 bits of each ink.
  void convertCMYKToApproximateRGB(int c, int m, int y, int k, unsigned char* rgb) const;

 private:
  HVCMYKConverter();
  void buildTables();

  friend void convertToRGB(const HVCMYKConverter* converter, int c, int m, int y, int k, unsigned char* rgb);
  friend void approxToRGB(const HVCMYKConverter* converter, int c, int m, int y, int k, unsigned char* rgb);

  double gammaValue;  // exponent of the ink curve
  // RGB (0..1) of the ink combinations; lower case: ink present, upper case:
  // ink absent. All three inks together are black and need no entry.
  double Cmy_r, Cmy_g, Cmy_b;  // magenta and yellow
  double cMy_r, cMy_g, cMy_b;  // cyan and yellow
  double CMy_r, CMy_g, CMy_b;  // yellow
  double cmY_r, cmY_g, cmY_b;  // cyan and magenta
  double CmY_r, CmY_g, CmY_b;  // magenta
  double cMY_r, cMY_g, cMY_b;  // cyan
  double CMY_r, CMY_g, CMY_b;  // paper
  // table[w]: the colour in 8-bit units with 4 fraction bits, weighted by w / 1024.
  int Cmy_r_table[1025], Cmy_g_table[1025], Cmy_b_table[1025];
  int cMy_r_table[1025], cMy_g_table[1025], cMy_b_table[1025];
  int CMy_r_table[1025], CMy_g_table[1025], CMy_b_table[1025];
  int cmY_r_table[1025], cmY_g_table[1025], cmY_b_table[1025];
  int CmY_r_table[1025], CmY_g_table[1025], CmY_b_table[1025];
  int cMY_r_table[1025], cMY_g_table[1025], cMY_b_table[1025];
  int CMY_r_table[1025], CMY_g_table[1025], CMY_b_table[1025];
  uint16_t cmykGamma[256];     // ink value through the curve, 0..256
  uint8_t kTable[65536];       // [k * 256 + x]: x under black ink k
  uint8_t cmy2rgb[32768 * 3];  // [5 bits c, m, y] with k = 0, as R, G, B
};

// The exact model: seven look-ups a channel, no floating point.
void convertToRGB(const HVCMYKConverter* converter, int c, int m, int y, int k, unsigned char* rgb);
// One cube look-up and three black look-ups.
void approxToRGB(const HVCMYKConverter* converter, int c, int m, int y, int k, unsigned char* rgb);
