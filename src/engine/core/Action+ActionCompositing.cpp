// Action(ActionCompositing): the twelve compositing operators. The same
// templates serve both pixel kinds: N colour bytes, then alpha.
#include "engine/core/Action.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

// The byte view depends on a pixel being nothing but its channel bytes, unpadded and with alpha
// last.
template <typename Pixel>
uint8_t* bytes(Pixel* p) { return reinterpret_cast<uint8_t*>(p); }
template <typename Pixel>
const uint8_t* bytes(const Pixel* p) { return reinterpret_cast<const uint8_t*>(p); }

// Keeps the low eight bits without limiting, so callers must bring values into 0 to 255 first.
uint8_t u8(int v) { return static_cast<uint8_t>(v); }

// Each colour byte through f(G.c, R.c); alpha from the ground.
template <typename Pixel, typename F>
void perColour(const Pixel* gp, Pixel* rp, int count, F f) {
  // a serves both as the number of colour bytes and as the index of the alpha byte.
  constexpr int n = sizeof(Pixel), a = n - 1;
  const uint8_t* g = bytes(gp);
  uint8_t* r = bytes(rp);
  for (int i = 0; i < count; ++i, g += n, r += n) {
    // f has to return 0 to 255, which is why the add and subtract operators limit their results
    // themselves.
    for (int c = 0; c < a; ++c) r[c] = u8(f(g[c], r[c]));
    r[a] = g[a];
  }
}

// Green counts double. The sum is not divided by 4 because it is just compared with another sum of
// the same scale.
int lum(const RGBAPixel& p) { return p.r + 2 * p.g + p.b; }
// Black counts 4, as much as full cyan, magenta and yellow together (1 + 2 + 1), so either way of
// printing a solid dark gives 1020.
int ink(const CMYKAPixel& p) { return p.c + 2 * p.m + p.y + 4 * p.k; }

// Lays R over G in place, with colours not premultiplied by alpha. The cases with a simple answer
// go first; what remains has an R alpha of 1 to 254.
template <typename Pixel>
void sover(const Pixel* gp, Pixel* rp, int count) {
  constexpr int n = sizeof(Pixel), a = n - 1;
  const uint8_t* g = bytes(gp);
  uint8_t* r = bytes(rp);
  for (int i = 0; i < count; ++i, g += n, r += n) {
    const int ra = r[a];
    if (ra == 255) continue;
    // A transparent R shows the ground as it is. Taking this case out here also keeps the divisor
    // t below above zero.
    if (ra == 0) {
      std::memcpy(r, g, n);
      continue;
    }
    if (g[a] == 255) {
      // Stretches alpha so the two weights add up to 256 and a shift can replace the division.
      // With ra = 128, w is 129: R 200 over G 100 gives (200 * 129 + 100 * 127) >> 8 = 150.
      const int w = ra + (ra >> 7);
      for (int c = 0; c < a; ++c) r[c] = u8((r[c] * w + g[c] * (256 - w)) >> 8);
    } else {
      // k is the part of the ground's alpha that R lets through: ra = 100 over 200 gives 155 * 200
      // / 255 = 121, so the colours are weighted 100 to 121 and divided by 221.
      const int k = ((255 - ra) * g[a]) / 255;
      const int t = ra + k;  // ra > 0 here
      for (int c = 0; c < a; ++c) r[c] = u8((r[c] * ra + g[c] * k) / t);
    }
    // Alpha is the plain sum held at 255, not the t used for the colours: 100 over 200 stores 255.
    r[a] = u8(std::min(255, ra + g[a]));
  }
}

// The mirror of sover, with G on top: a transparent G leaves R untouched and an opaque one
// replaces it. The result is still written to R.
template <typename Pixel>
void dover(const Pixel* gp, Pixel* rp, int count) {
  constexpr int n = sizeof(Pixel), a = n - 1;
  const uint8_t* g = bytes(gp);
  uint8_t* r = bytes(rp);
  for (int i = 0; i < count; ++i, g += n, r += n) {
    const int ga = g[a];
    if (ga == 0) continue;
    if (ga == 255) {
      std::memcpy(r, g, n);
      continue;
    }
    if (r[a] == 255) {
      const int w = ga + (ga >> 7);
      for (int c = 0; c < a; ++c) r[c] = u8((g[c] * w + r[c] * (256 - w)) >> 8);
    } else {
      const int k = ((255 - ga) * r[a]) / 255;
      const int t = ga + k;  // ga > 0 here
      for (int c = 0; c < a; ++c) r[c] = u8((g[c] * ga + r[c] * k) / t);
    }
    // r[a] still holds the old alpha here, as the loops above write colour bytes only.
    r[a] = u8(std::min(255, r[a] + ga));
  }
}

template <typename Pixel>
void sin(const Pixel* g, Pixel* r, int count) {
  // Alpha is limited by the ground's alpha, not multiplied with it; R's colours stay, even where
  // alpha becomes 0.
  for (int i = 0; i < count; ++i) r[i].a = std::min(r[i].a, g[i].a);
}

template <typename Pixel>
void sout(const Pixel* g, Pixel* r, int count) {
  // The explicit int is needed because r[i].a is a byte and 255 - g[i].a is an int, from which
  // std::min could not deduce one type.
  for (int i = 0; i < count; ++i) r[i].a = u8(std::min<int>(r[i].a, 255 - g[i].a));
}

template <typename Pixel>
void din(const Pixel* g, Pixel* r, int count) {
  for (int i = 0; i < count; ++i) {
    // Must be taken before the next line overwrites R together with its alpha.
    const uint8_t alpha = std::min(r[i].a, g[i].a);
    r[i] = g[i];
    r[i].a = alpha;
  }
}

// The ground is stretched so that 255 counts as 256 and leaves R unchanged: r = 200 gives 200 on g
// = 255 and 100 on g = 128.
int mulWeighted(int g, int r) { return (r * (g + (g >> 7))) >> 8; }

}  // namespace

void Action::compositeRGBAadd(const RGBAPixel* g, RGBAPixel* r, int count) {
  perColour(g, r, count, [](int gc, int rc) { return std::min(255, rc + gc); });
}
void Action::compositeRGBAsub(const RGBAPixel* g, RGBAPixel* r, int count) {
  // The result is taken from the ground, not the reverse, and stops at 0.
  perColour(g, r, count, [](int gc, int rc) { return std::max(0, gc - rc); });
}
void Action::compositeRGBAmul(const RGBAPixel* g, RGBAPixel* r, int count) { perColour(g, r, count, mulWeighted); }
void Action::compositeRGBAbrighter(const RGBAPixel* g, RGBAPixel* r, int count) {
  for (int i = 0; i < count; ++i) {
    // On a tie R keeps its colours. Alpha comes from the ground in both branches, since the
    // whole-pixel copy brings it along.
    if (lum(r[i]) < lum(g[i]))
      r[i] = g[i];
    else
      r[i].a = g[i].a;
  }
}
void Action::compositeRGBAdarker(const RGBAPixel* g, RGBAPixel* r, int count) {
  for (int i = 0; i < count; ++i) {
    if (lum(g[i]) < lum(r[i]))
      r[i] = g[i];
    else
      r[i].a = g[i].a;
  }
}
void Action::compositeRGBAdiff(const RGBAPixel* gp, RGBAPixel* rp, int count) {
  const uint8_t* g = bytes(gp);
  uint8_t* r = bytes(rp);
  // Runs over all four bytes, alpha included. Equal pixels give 255 everywhere, which is opaque
  // white; the difference shows as darkening.
  for (int i = 0; i < 4 * count; ++i) r[i] = u8(255 - std::abs(g[i] - r[i]));
}
void Action::compositeRGBAsover(const RGBAPixel* g, RGBAPixel* r, int count) { sover(g, r, count); }
void Action::compositeRGBAdover(const RGBAPixel* g, RGBAPixel* r, int count) { dover(g, r, count); }
void Action::compositeRGBAsin(const RGBAPixel* g, RGBAPixel* r, int count) { sin(g, r, count); }
void Action::compositeRGBAsout(const RGBAPixel* g, RGBAPixel* r, int count) { sout(g, r, count); }
void Action::compositeRGBAdin(const RGBAPixel* g, RGBAPixel* r, int count) { din(g, r, count); }

// Inks subtract light: adding light takes ink away.
void Action::compositeCMYKAadd(const CMYKAPixel* g, CMYKAPixel* r, int count) {
  perColour(g, r, count, [](int gc, int rc) { return std::max(0, gc - rc); });
}
void Action::compositeCMYKAsub(const CMYKAPixel* g, CMYKAPixel* r, int count) {
  // Taking light away means more ink, so this is the saturating sum that the RGBA side uses for
  // add.
  perColour(g, r, count, [](int gc, int rc) { return std::min(255, gc + rc); });
}
void Action::compositeCMYKAmul(const CMYKAPixel* g, CMYKAPixel* r, int count) { perColour(g, r, count, mulWeighted); }
void Action::compositeCMYKAbrighter(const CMYKAPixel* g, CMYKAPixel* r, int count) {
  for (int i = 0; i < count; ++i) {
    // Less ink is brighter, so the comparison is reversed against lum. The four bytes copied are
    // the inks; alpha is set on the next line whichever pixel wins.
    if (ink(g[i]) < ink(r[i])) std::memcpy(&r[i], &g[i], 4);
    r[i].a = g[i].a;
  }
}
void Action::compositeCMYKAdarker(const CMYKAPixel* g, CMYKAPixel* r, int count) {
  for (int i = 0; i < count; ++i) {
    if (ink(r[i]) < ink(g[i])) std::memcpy(&r[i], &g[i], 4);
    r[i].a = g[i].a;
  }
}
void Action::compositeCMYKAdiff(const CMYKAPixel* g, CMYKAPixel* r, int count) {
  for (int i = 0; i < count; ++i) {
    // The inks take the difference itself, where RGBA takes its complement: equal pixels leave no
    // ink, which is white again. Alpha is complemented as in RGBA.
    r[i].c = u8(std::abs(g[i].c - r[i].c));
    r[i].m = u8(std::abs(g[i].m - r[i].m));
    r[i].y = u8(std::abs(g[i].y - r[i].y));
    r[i].k = u8(std::abs(g[i].k - r[i].k));
    r[i].a = u8(255 - std::abs(g[i].a - r[i].a));
  }
}
void Action::compositeCMYKAsover(const CMYKAPixel* g, CMYKAPixel* r, int count) { sover(g, r, count); }
void Action::compositeCMYKAdover(const CMYKAPixel* g, CMYKAPixel* r, int count) { dover(g, r, count); }
void Action::compositeCMYKAsin(const CMYKAPixel* g, CMYKAPixel* r, int count) { sin(g, r, count); }
void Action::compositeCMYKAsout(const CMYKAPixel* g, CMYKAPixel* r, int count) { sout(g, r, count); }
void Action::compositeCMYKAdin(const CMYKAPixel* g, CMYKAPixel* r, int count) { din(g, r, count); }

// The tag is the index, so the order of the table is part of its meaning. Slot 6 and tags outside
// 0 to 11 give null, which compositeSpan takes as no compositing step.
Action::RGBAKernel Action::rgbaCompositorForTag(int tag) {
  static constexpr RGBAKernel table[12] = {
      &Action::compositeRGBAadd,   &Action::compositeRGBAsub,   &Action::compositeRGBAmul,
      &Action::compositeRGBAbrighter, &Action::compositeRGBAdarker, &Action::compositeRGBAdiff,
      nullptr,                     &Action::compositeRGBAsover, &Action::compositeRGBAdover,
      &Action::compositeRGBAsin,   &Action::compositeRGBAsout,  &Action::compositeRGBAdin};
  return tag >= 0 && tag < 12 ? table[tag] : nullptr;
}

Action::CMYKAKernel Action::cmykaCompositorForTag(int tag) {
  // Must keep the same order as the RGBA table, so that a tag selects the same operator for both
  // pixel kinds.
  static constexpr CMYKAKernel table[12] = {
      &Action::compositeCMYKAadd,   &Action::compositeCMYKAsub,   &Action::compositeCMYKAmul,
      &Action::compositeCMYKAbrighter, &Action::compositeCMYKAdarker, &Action::compositeCMYKAdiff,
      nullptr,                      &Action::compositeCMYKAsover, &Action::compositeCMYKAdover,
      &Action::compositeCMYKAsin,   &Action::compositeCMYKAsout,  &Action::compositeCMYKAdin};
  return tag >= 0 && tag < 12 ? table[tag] : nullptr;
}
