/*
 * Measures and changes single pixels in integer arithmetic, largely through helpers that work on
 * three RGB-like channels and know nothing of pixel kinds. CMYK pixels reach these helpers in two
 * ways: as the colour shown, black included, for intensity and for setting brightness, or as the
 * colour of the inks alone for hue and saturation. A setter that folds black into the colour
 * measures the share of black first, then sets K to 0 and restores the share last.
 */
#include "raster/PixelColor.h"

#include <algorithm>

namespace {

inline int limit(int v) { return std::clamp(v, 0, 255); }
inline uint8_t byte(int v) { return static_cast<uint8_t>(limit(v)); }

// trunc(v * 255 + 0.5), the product in single precision as the component
// is (so 0.9 gives 230), kept to a byte (components outside 0..1, NaN).
uint8_t fromComponent(float v) {
  const double x = static_cast<double>(v * 255.0f) + 0.5;
  // Written as a negation so that NaN gives 0 too instead of reaching the cast.
  if (!(x >= 0.0)) return 0;
  if (x >= 255.0) return 255;
  return static_cast<uint8_t>(x);
}

inline int grey(const int c[3]) { return (c[0] * HVWeightR + c[1] * HVWeightG + c[2] * HVWeightB) >> 8; }
inline int maxOf(const int c[3]) { return std::max({c[0], c[1], c[2]}); }
inline int minOf(const int c[3]) { return std::min({c[0], c[1], c[2]}); }

// The colour a CMYK pixel shows: 255 - K - ink, at least 0.
void screen(const CMYKAPixel* p, int out[3]) {
  out[0] = std::max(0, 255 - p->k - p->c);
  out[1] = std::max(0, 255 - p->k - p->m);
  out[2] = std::max(0, 255 - p->k - p->y);
}

// Colour under the inks alone (K ignored).
void inverse(const CMYKAPixel* p, int out[3]) {
  out[0] = 255 - p->c;
  out[1] = 255 - p->m;
  out[2] = 255 - p->y;
}

void storeInverse(CMYKAPixel* p, const int v[3]) {
  p->c = byte(255 - v[0]);
  p->m = byte(255 - v[1]);
  p->y = byte(255 - v[2]);
}

// Scales toward black while that keeps every channel within 255, else moves
// toward white. The target is kept within 0..255, so t below is at least 1:
// the scaling fails only for a pixel that is not grey, whose intensity is
// below its largest channel.
void setIntensity(int c[3], int target) {
  const int i = limit(target);
  const int cur = grey(c);
  // Too dark to scale, and cur is a divisor below: the pixel becomes a grey of the target,
  // whatever faint colour it had.
  if (cur < 1) {
    c[0] = c[1] = c[2] = i;
    return;
  }
  const int mx = maxOf(c);
  // Tests whether the largest channel would stay within 255. With cur 100 and mx 200, target 120
  // passes (24000 against 25500) and 200 becomes 240; target 130 fails (26000).
  if (i * mx <= cur * 255) {
    for (int k = 0; k < 3; ++k) c[k] = limit(c[k] * i / cur);
  } else {
    // Stretching the largest channel to 255 lifts the intensity to cur * 255 / mx, and t is its
    // distance to white. Each channel's own distance then shrinks by (255 - i) / t. For cur 100,
    // mx 200 and target 130, t is 128: a channel of 100 goes to 127 and ends at 130, while the
    // largest stays 255.
    const int t = 255 - cur * 255 / mx;
    for (int k = 0; k < 3; ++k) c[k] = limit(255 - ((255 - c[k] * 255 / mx) * (255 - i)) / t);
  }
}

int hueOf(const int c[3]) {
  const int r = c[0], g = c[1], b = c[2];
  const int mx = maxOf(c), mn = minOf(c), d = mx - mn;
  // Six sectors of 600 follow, told apart by the largest and smallest channel; the middle one
  // gives the place inside. {255, 128, 0} gives 128 * 600 / 255 = 301. Pure red meets the first
  // case and gives 3600, which leaves 0 to greys.
  if (d == 0) return 0;
  if (r == mx && g == mn) return 3600 - (b - mn) * 600 / d;
  if (r == mx) return (g - mn) * 600 / d;
  if (b == mx && g != mn) return 2400 - (g - mn) * 600 / d;
  if (b == mx) return 2400 + (r - mn) * 600 / d;
  if (g == mx && r != mn) return 1200 - (r - mn) * 600 / d;
  return 1200 + (b - mn) * 600 / d;
}

// d * f(x): the share of the channel's range at hue position x.
int hueShare(int d, int x) {
  // The hue setters add up to 2400, so for hues up to 3600 one subtraction is enough. Folding at
  // 1800 leaves one slope to compute: at 900 a range of 200 gives 200 * 300 / 600 = 100.
  if (x >= 3600) x -= 3600;
  if (x > 1800) x = 3600 - x;
  if (x <= 600) return d;
  if (x < 1200) return d * (1200 - x) / 600;
  return 0;
}

int saturationOf(const int c[3]) {
  const int mx = maxOf(c);
  return mx == 0 ? 0 : (mx - minOf(c)) * 255 / mx;
}

void setSaturation(int c[3], int target) {
  const int s = limit(target);
  const int mx = maxOf(c), mn = minOf(c);
  if (mx == 0 || mx == mn) return;
  const int spread = mx - mn;
  // 32640 is 255 * 128, the 128 keeping some fraction through this division. The largest channel
  // stays and the spread becomes about s * mx / 255: for {200, 100, 100} and s = 255, f is 65280
  // and the lower channels drop to 0.
  const int f = s * 128 * mx / spread;
  for (int k = 0; k < 3; ++k) c[k] = mx - (mx - c[k]) * f / 32640;
}

}  // namespace

Color HVColorFromRGBAPixel(const RGBAPixel* p) {
  return Color::calibratedRGB(p->r / 255.0f, p->g / 255.0f, p->b / 255.0f, p->a / 255.0f);
}

Color HVColorFromCMYKAPixel(const CMYKAPixel* p) {
  return Color::deviceCMYK(p->c / 255.0f, p->m / 255.0f, p->y / 255.0f, p->k / 255.0f, p->a / 255.0f);
}

void HVRGBAPixelFromColor(const Color& color, RGBAPixel* p) {
  const Color rgb = color.usingColorSpace(Color::Space::CalibratedRGB);
  *p = {fromComponent(rgb.redComponent()), fromComponent(rgb.greenComponent()), fromComponent(rgb.blueComponent()),
        fromComponent(color.alpha())};
}

void HVCMYKAPixelFromColor(const Color& color, CMYKAPixel* p) {
  const Color cmyk = color.usingColorSpace(Color::Space::DeviceCMYK);
  *p = {fromComponent(cmyk.cyanComponent()), fromComponent(cmyk.magentaComponent()),
        fromComponent(cmyk.yellowComponent()), fromComponent(cmyk.blackComponent()), fromComponent(color.alpha())};
}

void HVConvertCMYKAToRGBAPixel(const CMYKAPixel* cmyka, RGBAPixel* rgba) {
  int c[3];
  screen(cmyka, c);
  rgba->r = byte(c[0]);
  rgba->g = byte(c[1]);
  rgba->b = byte(c[2]);
}

void HVConvertRGBAToCMYKAPixel(const RGBAPixel* rgba, CMYKAPixel* cmyka, int ratio) {
  cmyka->c = static_cast<uint8_t>(255 - rgba->r);
  cmyka->m = static_cast<uint8_t>(255 - rgba->g);
  cmyka->y = static_cast<uint8_t>(255 - rgba->b);
  // K has to be 0 before the call, which counts black already there as part of the grey it shares
  // out.
  cmyka->k = 0;
  HVSetCMYKAPixelKRatio(cmyka, ratio);
}

int HVCMYKAPixelKRatio(const CMYKAPixel* p) {
  const int g = std::min({p->c, p->m, p->y});
  // Without any grey there is no share, and the divisor would be 0. A smallest ink of 100 with K
  // 50 gives 12750 / 150 = 85.
  return g + p->k == 0 ? 0 : p->k * 255 / (g + p->k);
}

// The new black is kept to a byte: above 255 the rest stays in C, M and Y.
void HVSetCMYKAPixelKRatio(CMYKAPixel* p, int ratio) {
  const int g = std::min({p->c, p->m, p->y});
  // What leaves K is added to each ink, so the colour shown stays the same for ratios of 0..255.
  // From C 100, M 150, Y 200, K 50, ratio 255 gives K 150 and inks 0, 50, 100; ratio 0 gives K 0
  // and inks 150, 200, 250.
  const int k = limit((g + p->k) * ratio / 255);
  p->c = byte(p->c + p->k - k);
  p->m = byte(p->m + p->k - k);
  p->y = byte(p->y + p->k - k);
  p->k = static_cast<uint8_t>(k);
}

int HVRGBAPixelIntensity(const RGBAPixel* p) { return (p->r * HVWeightR + p->g * HVWeightG + p->b * HVWeightB) >> 8; }

int HVCMYKAPixelIntensity(const CMYKAPixel* p) {
  int c[3];
  screen(p, c);
  return grey(c);
}

void HVSetRGBAPixelIntensity(RGBAPixel* p, int intensity) {
  int c[3] = {p->r, p->g, p->b};
  setIntensity(c, intensity);
  p->r = byte(c[0]);
  p->g = byte(c[1]);
  p->b = byte(c[2]);
}

void HVSetCMYKAPixelIntensity(CMYKAPixel* p, int intensity) {
  // Measured before anything is written: the new inks come from the shown colour, which already
  // contains K.
  const int ratio = HVCMYKAPixelKRatio(p);
  int c[3];
  screen(p, c);
  setIntensity(c, intensity);
  storeInverse(p, c);
  p->k = 0;
  HVSetCMYKAPixelKRatio(p, ratio);
}

int HVRGBAPixelHue(const RGBAPixel* p) {
  const int c[3] = {p->r, p->g, p->b};
  return hueOf(c);
}

int HVCMYKAPixelHue(const CMYKAPixel* p) {
  int c[3];
  // K can be left out: it lowers all three channels equally, and hue depends only on their
  // differences, which the clipping in screen could distort.
  inverse(p, c);
  return hueOf(c);
}

void HVSetRGBAPixelHue(RGBAPixel* p, int hue) {
  const int c[3] = {p->r, p->g, p->b};
  const int mx = maxOf(c), mn = minOf(c), d = mx - mn;
  if (d == 0) return;
  // One channel gets the full range and one gets none, so the largest and smallest values survive,
  // and with them brightness and saturation. The offsets put green's peak at 1200 and blue's at
  // 2400.
  p->r = byte(mn + hueShare(d, hue));
  p->g = byte(mn + hueShare(d, hue + 2400));
  p->b = byte(mn + hueShare(d, hue + 1200));
}

void HVSetCMYKAPixelHue(CMYKAPixel* p, int hue) {
  const int mx = std::max({p->c, p->m, p->y}), mn = std::min({p->c, p->m, p->y}), d = mx - mn;
  if (d == 0) return;
  // Subtracted from the largest ink, because more ink means a lower channel; K is not touched.
  p->c = byte(mx - hueShare(d, hue));
  p->m = byte(mx - hueShare(d, hue + 2400));
  p->y = byte(mx - hueShare(d, hue + 1200));
}

int HVRGBAPixelSaturation(const RGBAPixel* p) {
  const int c[3] = {p->r, p->g, p->b};
  return saturationOf(c);
}

int HVCMYKAPixelSaturation(const CMYKAPixel* p) {
  int c[3];
  inverse(p, c);
  return saturationOf(c);
}

void HVSetRGBAPixelSaturation(RGBAPixel* p, int saturation) {
  int c[3] = {p->r, p->g, p->b};
  setSaturation(c, saturation);
  p->r = byte(c[0]);
  p->g = byte(c[1]);
  p->b = byte(c[2]);
}

void HVSetCMYKAPixelSaturation(CMYKAPixel* p, int saturation) {
  int c[3];
  inverse(p, c);
  setSaturation(c, saturation);
  storeInverse(p, c);
}

int HVRGBAPixelBrightness(const RGBAPixel* p) { return std::max({p->r, p->g, p->b}); }

int16_t HVCMYKAPixelBrightness(const CMYKAPixel* p) {
  // Not clipped as screen would do: K 200 with a smallest ink of 100 gives -45.
  return static_cast<int16_t>(255 - p->k - std::min({p->c, p->m, p->y}));
}

void HVSetRGBAPixelBrightness(RGBAPixel* p, int brightness) {
  const int b = limit(brightness);
  const int mx = std::max({p->r, p->g, p->b});
  if (mx == 0) {
    p->r = p->g = p->b = static_cast<uint8_t>(b);
    return;
  }
  // No channel exceeds mx, so the results stay within b and need no clamp: {200, 100, 50} at 100
  // gives {100, 50, 25}.
  p->r = static_cast<uint8_t>(p->r * b / mx);
  p->g = static_cast<uint8_t>(p->g * b / mx);
  p->b = static_cast<uint8_t>(p->b * b / mx);
}

void HVSetCMYKAPixelBrightness(CMYKAPixel* p, int brightness) {
  const int b = limit(brightness);
  const int ratio = HVCMYKAPixelKRatio(p);
  int c[3];
  screen(p, c);
  const int mx = maxOf(c);
  // Nothing is left to scale, so equal inks give a grey of the target; the share restored below
  // then moves part of it into K.
  if (mx == 0) {
    p->c = p->m = p->y = static_cast<uint8_t>(255 - b);
  } else {
    p->c = static_cast<uint8_t>(255 - c[0] * b / mx);
    p->m = static_cast<uint8_t>(255 - c[1] * b / mx);
    p->y = static_cast<uint8_t>(255 - c[2] * b / mx);
  }
  p->k = 0;
  HVSetCMYKAPixelKRatio(p, ratio);
}
