// The action row pipeline: every compositing operator and channel filter
// over both pixel kinds, at several intensities and mask weights, against a
// slow per-pixel reference written here from the arithmetic; then the
// wiring, the span clipping, mask mode and the bounds.
#include "engine/core/Action.h"

#include "document/documents/Document.h"
#include "document/layers/Layer.h"
#include "document/masks/Mask.h"
#include "document/masks/MutableIntensityMap.h"
#include "engine/ActionFixtures.h"
#include "engine/core/ActionData.h"
#include "kit/MemoryManagement.h"
#include "platform/Color.h"
#include "raster/OBitmap.h"
#include "raster/PixelColor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

using action_fixtures::Px;
using action_fixtures::RowImage;
using action_fixtures::TableMask;

// Answers the pixels of a fixed image, ignoring what the buffer held.
class FixedAction : public Action {
 public:
  // Public accessors further down expose the base class's parsed settings, so a test can check how
  // the engine data was read apart from the pixel arithmetic.
  explicit FixedAction(std::shared_ptr<RowImage> output) : output_(std::move(output)) {}
  // Overwrites the handed buffer with a row of the prepared image, so the test knows exactly which
  // action pixel enters the compositing step.
  void getRGBAPixel(RGBAPixel* p, int x, int y, int count) override { output_->getRGBAPixel(p, x, y, count); }
  void getCMYKAPixel(CMYKAPixel* p, int x, int y, int count) override { output_->getCMYKAPixel(p, x, y, count); }
  int intensityValue() const { return intensity; }
  int filteringValue() const { return filtering; }
  int compositingValue() const { return compositing; }

 private:
  std::shared_ptr<RowImage> output_;
};

// In place: inverts the colours of the pixels it was handed, keeps alpha.
class InvertAction : public Action {
 public:
  InvertAction() { wantsRow = true; }
  // Sets the flag again after the base call, so that it is true whatever that call leaves in it.
  // Without the flag the buffer could not be relied on to hold the pixels to invert.
  void initWithEngineData(const std::shared_ptr<ActionData>& data) override {
    Action::initWithEngineData(data);
    wantsRow = true;
  }
  void getRGBAPixel(RGBAPixel* p, int, int, int count) override {
    for (int i = 0; i < count; ++i) p[i] = {uint8_t(255 - p[i].r), uint8_t(255 - p[i].g), uint8_t(255 - p[i].b), p[i].a};
  }
  // Black is a colour channel here and is inverted with the other three: a black of 40 becomes
  // 215, whereas the fourth byte of an RGBA pixel is alpha and stays 40.
  void getCMYKAPixel(CMYKAPixel* p, int, int, int count) override {
    for (int i = 0; i < count; ++i)
      p[i] = {uint8_t(255 - p[i].c), uint8_t(255 - p[i].m), uint8_t(255 - p[i].y), uint8_t(255 - p[i].k), p[i].a};
  }
};

// Passes both tags in as names, so the action has to turn them back into tags. Intensity is a
// factor here, with 1.0 becoming 256 in the action's integer scale.
std::shared_ptr<ActionData> dataWith(int compositing, int filtering, double intensity) {
  auto data = ActionData::engineDataForRootName("Test");
  data->setCompositing(ActionData::compositingNameForTag(compositing));
  data->setFiltering(ActionData::filteringNameForTag(filtering));
  data->setIntensity(intensity);
  return data;
}

// ---- the reference, one pixel at a time ----

int clampByte(int v) { return v < 0 ? 0 : v > 255 ? 255 : v; }

// First stage of the reference: combines the ground G with the action's pixel R, before mask and
// intensity play a part. R is a copy that serves as both input and result, so a case must read
// what it needs from R before overwriting it.
Px refComposite(int op, bool cmyka, const Px& G, Px R) {
  const int n = cmyka ? 5 : 4, a = n - 1;
  // Applies f(ground, result) to the colour channels and then takes the ground's alpha. Operators
  // 0, 1 and 2 therefore cannot change coverage, whatever alpha the action produced.
  auto colours = [&](auto f) {
    for (int c = 0; c < a; ++c) R[size_t(c)] = f(G[size_t(c)], R[size_t(c)]);
    R[size_t(a)] = G[size_t(a)];
  };
  // Integer weight for comparing two pixels, with green or magenta counted twice and black four
  // times. A larger sum means a lighter RGB pixel but more ink in CMYK, which is why the
  // comparisons below swap sides between the two kinds.
  auto weightOf = [](const Px& p, bool k) {
    return k ? p[0] + 2 * p[1] + p[2] + 4 * p[3] : p[0] + 2 * p[1] + p[2];
  };
  switch (op) {
    // Adding light means removing ink, so CMYK subtracts where RGB adds. With ground 200 and
    // result 100, RGB gives 300 clamped to 255 and CMYK gives 100. Operator 1 is the mirror image.
    case 0:
      colours([&](int g, int r) { return cmyka ? clampByte(g - r) : clampByte(r + g); });
      break;
    case 1:
      colours([&](int g, int r) { return cmyka ? clampByte(g + r) : clampByte(g - r); });
      break;
    case 2:
      // Ground values from 128 up count one more, so 255 acts as 256 and leaves r exactly as it
      // was. Dividing by 256 with a plain 255 would darken r by one.
      colours([](int g, int r) { return r * (g + (g >= 128 ? 1 : 0)) / 256; });
      break;
    // Keeps the lighter pixel. The comparison is strict, so equal weights leave the action's
    // colours in place, and on both sides of the choice the alpha ends up as the ground's.
    case 3:
      if (!cmyka) {
        if (weightOf(R, false) < weightOf(G, false))
          R = G;
        else
          R[3] = G[3];
      } else {
        // Less ink is the lighter pixel, so the ground's colours win when its sum is the smaller
        // one.
        if (weightOf(G, true) < weightOf(R, true))
          for (int c = 0; c < 4; ++c) R[size_t(c)] = G[size_t(c)];
        R[4] = G[4];
      }
      break;
    // The opposite choice to operator 3, again with a strict comparison so that a tie keeps the
    // action's colours.
    case 4:
      if (!cmyka) {
        if (weightOf(G, false) < weightOf(R, false))
          R = G;
        else
          R[3] = G[3];
      } else {
        if (weightOf(R, true) < weightOf(G, true))
          for (int c = 0; c < 4; ++c) R[size_t(c)] = G[size_t(c)];
        R[4] = G[4];
      }
      break;
    case 5:
      for (int c = 0; c < n; ++c) {
        const int d = std::abs(G[size_t(c)] - R[size_t(c)]);
        // RGB colours, and alpha in both kinds, store the inverted difference, while CMYK inks
        // store it directly. Two equal pixels thus give white in RGB and no ink in CMYK, both with
        // alpha 255.
        R[size_t(c)] = (!cmyka || c == a) ? 255 - d : d;
      }
      break;
    case 7:
    case 8: {
      // SOver puts R over G; DOver puts G over R.
      const Px& top = op == 7 ? R : G;
      const Px& under = op == 7 ? G : R;
      const int ta = top[size_t(a)], ua = under[size_t(a)];
      if (ta == 255) {
        R = top;
        break;
      }
      // Besides giving the lower pixel unchanged, this exit keeps the division below valid: with
      // both alphas 0, ta + k would be 0.
      if (ta == 0) {
        R = under;
        break;
      }
      Px out{};
      for (int c = 0; c < a; ++c) {
        if (ua == 255) {
          // Over an opaque pixel the two weights sum to 256. An upper alpha of 128 gives w = 129,
          // so an upper colour of 200 over 0 becomes 200 * 129 / 256 = 100.
          const int w = ta + (ta >= 128 ? 1 : 0);
          out[size_t(c)] = (top[size_t(c)] * w + under[size_t(c)] * (256 - w)) / 256;
        } else {
          // The lower pixel weighs what the upper one lets through. Alphas 100 over 200 give k =
          // 155 * 200 / 255 = 121, and white over black then gives 255 * 100 / 221 = 115.
          const int k = (255 - ta) * ua / 255;
          out[size_t(c)] = (top[size_t(c)] * ta + under[size_t(c)] * k) / (ta + k);
        }
      }
      // The alphas are simply added and capped: 100 and 200 give 255, not the smaller value that
      // multiplying the transparencies would give.
      out[size_t(a)] = std::min(255, ta + ua);
      R = out;
      break;
    }
    // Operators 9 and 10 keep the action's colours and only limit its alpha, by the ground's alpha
    // or by its complement. Over an opaque ground, operator 10 gives alpha 0 but the colour bytes
    // survive.
    case 9:
      R[size_t(a)] = std::min(R[size_t(a)], G[size_t(a)]);
      break;
    case 10:
      R[size_t(a)] = std::min(R[size_t(a)], 255 - G[size_t(a)]);
      break;
    case 11: {
      // Taken before R is replaced by the ground, since the action's alpha would be lost
      // afterwards.
      const int alpha = std::min(R[size_t(a)], G[size_t(a)]);
      R = G;
      R[size_t(a)] = alpha;
      break;
    }
    // Operator 6, Copy, has no case of its own and lands here with the action's pixel unchanged.
    default:
      break;
  }
  return R;
}

// Second stage: mixes the composited pixel R over the ground G by mask weight m times intensity,
// where 256 is full intensity. Intensity 300 lifts a mask weight of 200 to 234, while intensity
// 255 lowers 255 to 254, just short of the full-weight exit.
Px refBlend(bool cmyka, int intensity, int m, const Px& G, Px R) {
  const int n = cmyka ? 5 : 4, a = n - 1;
  const int weight = intensity == 256 ? m : (m * intensity) / 256;
  // At either end a pixel is returned whole, alpha and colour bytes included, even if it is clear.
  // The mean further down would turn the colours of two clear pixels into 0.
  if (weight >= 255) return R;
  if (weight <= 0) return G;
  // Skips 128 so that the shares w and 256 - w fill the range evenly: weight 127 stays 127, weight
  // 128 becomes 129 and 254 becomes 255.
  const int w = weight <= 127 ? weight : weight + 1;
  // With both alphas at 255 that factor cancels out of the general mean below, so this branch
  // gives the same bytes with simpler arithmetic.
  if (R[size_t(a)] == 255 && G[size_t(a)] == 255) {
    for (int c = 0; c < a; ++c) R[size_t(c)] = (R[size_t(c)] * w + G[size_t(c)] * (256 - w)) / 256;
    return R;
  }
  // Each colour counts by its mask share times its alpha, so a clear pixel adds none of its
  // colour. Equal alphas are preserved, since the shares sum to 256.
  const int p = R[size_t(a)] * w, q = G[size_t(a)] * (256 - w);
  // When both pixels are clear, p and q are 0. The divisor of 1 then gives zero colours and zero
  // alpha.
  const int s = std::max(1, p + q);
  for (int c = 0; c < a; ++c) R[size_t(c)] = (G[size_t(c)] * q + R[size_t(c)] * p) / s;
  R[size_t(a)] = (p + q) / 256;
  return R;
}

RGBAPixel toRGBA(const Px& p) { return {uint8_t(p[0]), uint8_t(p[1]), uint8_t(p[2]), uint8_t(p[3])}; }
CMYKAPixel toCMYKA(const Px& p) { return {uint8_t(p[0]), uint8_t(p[1]), uint8_t(p[2]), uint8_t(p[3]), uint8_t(p[4])}; }
// The unused fifth entry is 0, matching what RowImage::pixel returns for a four-channel image, so
// whole arrays can be compared.
Px fromRGBA(const RGBAPixel& p) { return {p.r, p.g, p.b, p.a, 0}; }
Px fromCMYKA(const CMYKAPixel& p) { return {p.c, p.m, p.y, p.k, p.a}; }

// Last stage: decides which parts of the blended pixel R reach the ground G. Filters 0 to 2 let
// one channel through and keep the ground's other channels, alpha included. Tags outside the
// handled ranges, such as 11, pass R unchanged.
Px refFilter(int filter, bool cmyka, const Px& G, Px R) {
  const int n = cmyka ? 5 : 4;
  if (filter >= 0 && filter <= 2) {
    Px out = G;
    out[size_t(filter)] = R[size_t(filter)];
    return out;
  }
  if (filter < 6 || filter > 10) return R;
  if (!cmyka) {
    // The property is read from r before r is replaced by the ground. Filter 7 works the other way
    // round: it keeps the blended pixel and takes only the ground's brightness.
    RGBAPixel r = toRGBA(R), g = toRGBA(G);
    switch (filter) {
      case 6: { const int v = HVRGBAPixelHue(&r); r = g; HVSetRGBAPixelHue(&r, v); break; }
      case 7: HVSetRGBAPixelBrightness(&r, HVRGBAPixelBrightness(&g)); break;
      case 8: { const int v = HVRGBAPixelSaturation(&r); r = g; HVSetRGBAPixelSaturation(&r, v); break; }
      case 9: { const int v = HVRGBAPixelBrightness(&r); r = g; HVSetRGBAPixelBrightness(&r, v); break; }
      case 10: { const int v = HVRGBAPixelIntensity(&r); r = g; HVSetRGBAPixelIntensity(&r, v); break; }
    }
    return fromRGBA(r);
  }
  CMYKAPixel r = toCMYKA(R), g = toCMYKA(G);
  switch (filter) {
    case 6: { const int v = HVCMYKAPixelHue(&r); r = g; HVSetCMYKAPixelHue(&r, v); break; }
    case 7: HVSetCMYKAPixelBrightness(&r, HVCMYKAPixelBrightness(&g)); break;
    case 8: { const int v = HVCMYKAPixelSaturation(&r); r = g; HVSetCMYKAPixelSaturation(&r, v); break; }
    case 9: { const int v = HVCMYKAPixelBrightness(&r); r = g; HVSetCMYKAPixelBrightness(&r, v); break; }
    case 10: { const int v = HVCMYKAPixelIntensity(&r); r = g; HVSetCMYKAPixelIntensity(&r, v); break; }
  }
  (void)n;
  return fromCMYKA(r);
}

// The stored filter tag: cyan, magenta and yellow serve as red, green, blue.
int storedFilter(int tag) { return tag >= 3 && tag <= 5 ? tag - 3 : tag; }

// The order matters: composite, then blend, then filter. As the filter runs last, filters 0 to 2
// restore the ground's alpha even where the blend has changed it.
Px reference(int op, int filter, bool cmyka, int intensity, int m, const Px& G, const Px& R) {
  return refFilter(storedFilter(filter), cmyka, G, refBlend(cmyka, intensity, m, G, refComposite(op, cmyka, G, R)));
}

// ---- fixtures ----

struct Scene {
  // The ground doubles as the action's source. The destination is a separate image, so the ground
  // can still be read for the expected value after the row has been written.
  std::shared_ptr<RowImage> ground, output, destination;
  std::vector<uint8_t> weights;
};

// One row of pixels mixing the cases that matter: opaque, clear and
// partial alphas, equal pixels, extremes, and mask weights around 127/128.
Scene makeScene(bool cmyka, int w) {
  Scene s{std::make_shared<RowImage>(w, 1, cmyka), std::make_shared<RowImage>(w, 1, cmyka),
          std::make_shared<RowImage>(w, 1, cmyka), {}};
  const int n = cmyka ? 5 : 4;
  // The tables have 10 and 11 entries, lengths without a common factor, so 110 columns bring each
  // alpha position together with each mask weight once.
  const int alphas[] = {255, 255, 0, 128, 100, 200, 1, 254, 255, 64};
  const int masks[] = {255, 0, 128, 127, 129, 1, 254, 64, 200, 255, 100};
  // A fixed seed gives the same pixels on every run and platform. The type is unsigned because the
  // multiplication is meant to wrap.
  uint32_t seed = 12345;
  auto next = [&] {
    seed = seed * 1103515245u + 12345u;
    // Takes bits 16 to 23, because the low bits of such a generator repeat after very few steps.
    return int((seed >> 16) & 0xff);
  };
  for (int x = 0; x < w; ++x) {
    Px g{}, r{};
    for (int c = 0; c < n - 1; ++c) {
      g[size_t(c)] = next();
      r[size_t(c)] = next();
    }
    if (x % 13 == 0) r = g;  // ties
    if (x % 17 == 5) for (int c = 0; c < n - 1; ++c) r[size_t(c)] = 255, g[size_t(c)] = 0;
    // Equal weight, other colours: the first and third colour bytes swapped
    // weigh the same for both lightness and ink.
    if (x % 19 == 7) r = g, std::swap(r[0], r[2]);
    g[size_t(n - 1)] = alphas[x % 10];
    r[size_t(n - 1)] = alphas[(x * 3 + 1) % 10];
    // Makes the tied pixels equal in alpha too. At column 52 both alphas are 0, which the tables
    // alone never pair, so the scene also holds two clear pixels at a partial mask weight.
    if (x % 13 == 0) r[size_t(n - 1)] = g[size_t(n - 1)];
    s.ground->set(x, 0, g);
    s.output->set(x, 0, r);
    s.weights.push_back(uint8_t(masks[x % 11]));
  }
  return s;
}

// Drives row 0 through the engine's sequence: images and mask are set first, then the main-thread
// and worker preparations, the row, and the endings in reverse order. No ground is set, so the
// source serves as the ground.
void runRow(Action& action, const Scene& s, std::shared_ptr<Mask> mask) {
  action.setSource(s.ground);
  action.setDestination(s.destination);
  action.setMask(std::move(mask));
  action.preLaunchMainThread();
  action.preLaunchExecThread();
  action.compositeRow(0);
  action.postEndExecThread();
  action.postEndMainThread();
}

}  // namespace

TEST(ActionPipeline, EveryOperatorAndFilterMatchesTheReference) {
  // One full cycle of the scene's alpha and mask tables, which have 10 and 11 entries.
  const int w = 110;
  for (bool cmyka : {false, true}) {
    Scene s = makeScene(cmyka, w);
    auto mask = std::make_shared<TableMask>(0, w, s.weights);
    for (int op = 0; op < 12; ++op)
      for (int filter = 0; filter < 12; ++filter)
        for (int intensity : {256, 300, 255, 128, 64, 1, 0}) {
          FixedAction action(s.output);
          action.initWithEngineData(dataWith(op, filter, intensity / 256.0));
          // Dividing by 256 is exact in a double, so the integer must come back unchanged.
          // Checking it first keeps a conversion error from showing up as a pixel mismatch.
          ASSERT_EQ(action.intensityValue(), intensity);
          runRow(action, s, mask);
          for (int x = 0; x < w; ++x) {
            const Px want = reference(op, filter, cmyka, intensity, s.weights[size_t(x)], s.ground->pixel(x, 0),
                                      s.output->pixel(x, 0));
            ASSERT_EQ(s.destination->pixel(x, 0), want)
                << (cmyka ? "CMYKA" : "RGBA") << " op " << op << " filter " << filter << " intensity " << intensity
                << " x " << x << " m " << int(s.weights[size_t(x)]);
          }
        }
  }
}

TEST(ActionPipeline, WorkedCases) {
  struct Case {
    int op, intensity, m;
    Px g, r, want;
  };
  // Expected values are written out by hand, so they also catch a mistake shared by the pipeline
  // and the reference. At half intensity, 255 * 128 / 256 gives weight 127 and 255 * 127 / 256
  // gives 126; at mask weight 128, 255 * 129 / 256 gives 128.
  const Case cases[] = {
      {6, 256, 255, {10, 20, 30, 255}, {200, 100, 50, 255}, {200, 100, 50, 255}},   // Copy, full: the action
      {6, 256, 0, {10, 20, 30, 255}, {200, 100, 50, 255}, {10, 20, 30, 255}},       // unselected: the ground
      {6, 256, 128, {0, 0, 0, 255}, {255, 255, 255, 255}, {128, 128, 128, 255}},    // w = 129
      {6, 256, 128, {0, 0, 0, 128}, {255, 255, 255, 128}, {128, 128, 128, 128}},    // alpha 128
      {6, 128, 255, {0, 0, 0, 255}, {255, 255, 255, 255}, {126, 126, 126, 255}},    // half intensity: w = 127
      {5, 256, 255, {90, 90, 90, 255}, {90, 90, 90, 255}, {255, 255, 255, 255}},    // inverted difference
      {7, 256, 255, {0, 0, 0, 200}, {255, 255, 255, 100}, {115, 115, 115, 255}},    // SOver: 100 and 121
      {6, 256, 128, {0, 0, 0, 0}, {9, 9, 9, 0}, {0, 0, 0, 0}},                      // both clear: no division by 0
      {3, 256, 255, {10, 20, 30, 255}, {30, 20, 10, 128}, {30, 20, 10, 255}},       // Brighter tie keeps the result
      {4, 256, 255, {10, 20, 30, 255}, {30, 20, 10, 128}, {30, 20, 10, 255}},       // Darker tie keeps the result
  };
  for (const Case& c : cases) {
    auto ground = std::make_shared<RowImage>(1, 1, false), out = std::make_shared<RowImage>(1, 1, false);
    Scene s{ground, out, std::make_shared<RowImage>(1, 1, false), {uint8_t(c.m)}};
    ground->set(0, 0, c.g);
    out->set(0, 0, c.r);
    FixedAction action(out);
    // Filter 11 lets the blended pixel through, so the case shows compositing and blending alone.
    action.initWithEngineData(dataWith(c.op, 11, c.intensity / 256.0));
    runRow(action, s, std::make_shared<TableMask>(0, 1, s.weights));
    EXPECT_EQ(s.destination->pixel(0, 0), c.want) << "op " << c.op << " m " << c.m;
  }
}

TEST(ActionPipeline, DataTagsAndIntensity) {
  auto out = std::make_shared<RowImage>(1, 1, false);
  // Intensity is capped at 65536 in both directions. The cap keeps the product with a mask byte,
  // at most 255 * 65536 = 16711680, within a 32-bit int, which 1e12 * 256 would not fit.
  for (auto [value, want] : {std::pair{0.5, 128}, {1.0, 256}, {1.5, 384}, {0.0, 0}, {1e12, 65536}, {-1e12, -65536}}) {
    FixedAction action(out);
    action.initWithEngineData(dataWith(2, 11, value));
    EXPECT_EQ(action.intensityValue(), want);
  }
  // A huge intensity acts as any intensity above 1.0: selected bytes keep
  // the action's pixel, unselected ones the ground's.
  for (double huge : {1e12, 256.0}) {
    Scene s = makeScene(false, 20);
    FixedAction action(s.output);
    action.initWithEngineData(dataWith(6, 11, huge));
    runRow(action, s, std::make_shared<TableMask>(0, 20, s.weights));
    for (int x = 0; x < 20; ++x)
      EXPECT_EQ(s.destination->pixel(x, 0), s.weights[size_t(x)] ? s.output->pixel(x, 0) : s.ground->pixel(x, 0));
  }
  // Sends each tag through its name and back. Compositing tags return unchanged, while filter tags
  // 3, 4 and 5 return as 0, 1 and 2.
  for (int tag = 0; tag < 12; ++tag) {
    FixedAction action(out);
    action.initWithEngineData(dataWith(tag, tag, 1));
    EXPECT_EQ(action.compositingValue(), tag);
    EXPECT_EQ(action.filteringValue(), storedFilter(tag));
  }
}

TEST(ActionPipeline, SpanFollowsTheProcessAreaClippedToTheSource) {
  const int w = 8;
  struct Case {
    int maskX, maskWidth, first, last;  // last < first: nothing written
  };
  // A mask at -5 with width 8 covers columns -5 to 2 and is cut to 0 to 2; one at 6 with width 10
  // is cut to 6 and 7. The fourth and fifth masks lie wholly to the left and right of the row.
  const Case cases[] = {{2, 3, 2, 4}, {-5, 8, 0, 2}, {6, 10, 6, 7}, {-20, 5, 0, -1}, {9, 4, 0, -1}, {-3, 30, 0, 7}};
  for (const Case& c : cases) {
    Scene s = makeScene(false, w);
    // A marker colour shows which columns were left alone. `set` bypasses the read and write
    // counters, so preparing the image does not disturb the counts checked below.
    for (int x = 0; x < w; ++x) s.destination->set(x, 0, {1, 2, 3, 4, 0});
    FixedAction action(s.output);
    action.initWithEngineData(dataWith(6, 11, 1));
    // The table has full weight for columns 0 to 63 wherever the mask is placed, so only the
    // mask's bounds can limit the span.
    runRow(action, s, std::make_shared<TableMask>(c.maskX, c.maskWidth, std::vector<uint8_t>(64, 255)));
    for (int x = 0; x < w; ++x) {
      const bool inside = x >= c.first && x <= c.last;
      EXPECT_EQ(s.destination->pixel(x, 0), (inside ? s.output->pixel(x, 0) : Px{1, 2, 3, 4, 0}))
          << "mask at " << c.maskX << " x " << x;
    }
    // An empty span must end the row before the images are touched at all, not merely leave the
    // bytes as they were.
    if (c.last < c.first) {
      EXPECT_EQ(s.destination->writes, 0);
      EXPECT_EQ(s.ground->reads, 0);
    }
  }
}

TEST(ActionPipeline, InPlaceActionsGetTheSourceOrTheGroundPixels) {
  for (bool cmyka : {false, true}) {
    Scene s = makeScene(cmyka, 5);
    auto other = std::make_shared<RowImage>(5, 1, cmyka);
    // The fourth value is black in CMYKA but alpha in RGBA, where the fifth is dropped by `set`.
    for (int x = 0; x < 5; ++x) other->set(x, 0, {10, 20, 30, 40, 255});
    other->set(0, 0, {10, 20, 30, 40, cmyka ? 255 : 0});
    const int a = cmyka ? 4 : 3;
    // Same object: the ground pixels are inverted.
    InvertAction same;
    same.initWithEngineData(dataWith(6, 11, 1));
    // With the mask ignored and none set, the whole row is processed at full weight, so Copy must
    // deliver the inverted pixel exactly.
    same.setIgnoreMask(true);
    runRow(same, s, nullptr);
    for (int x = 0; x < 5; ++x) {
      Px want = s.ground->pixel(x, 0);
      for (int c = 0; c < a; ++c) want[size_t(c)] = 255 - want[size_t(c)];
      EXPECT_EQ(s.destination->pixel(x, 0), want);
    }
    // Source set apart from the ground: the source's pixels are handed in.
    InvertAction apart;
    apart.initWithEngineData(dataWith(6, 11, 1));
    apart.setIgnoreMask(true);
    apart.setSource(other);
    apart.setGround(s.ground);
    apart.setDestination(s.destination);
    apart.preLaunchMainThread();
    apart.preLaunchExecThread();
    apart.compositeRow(0);
    apart.postEndExecThread();
    // Colours 10, 20 and 30 invert to 245, 235 and 225. The fourth byte is inverted to 215 as
    // black but stays 40 as alpha, which shows that both colours and alpha came from the source,
    // not from the ground.
    EXPECT_EQ(s.destination->pixel(1, 0), (Px{245, 235, 225, cmyka ? 215 : 40, cmyka ? 255 : 0}));
  }
}

// With nothing overridden, ground and result are the same pixel, and their weighted mean returns
// it except where alpha is 0. Column 2 is clear with mask weight 128, so its colours come out as 0
// and not as the ground's.
TEST(ActionPipeline, ActionThatOverridesNothingLeavesTheImage) {
  for (bool cmyka : {false, true}) {
    Scene s = makeScene(cmyka, 30);
    Action action;
    action.initWithEngineData(dataWith(6, 11, 1));
    runRow(action, s, std::make_shared<TableMask>(0, 30, s.weights));
    for (int x = 0; x < 30; ++x) {
      // A weight below full blends the ground with itself; partial alphas
      // round through the weighted mean, so compare with the reference.
      EXPECT_EQ(s.destination->pixel(x, 0),
                reference(6, 11, cmyka, 256, s.weights[size_t(x)], s.ground->pixel(x, 0), s.ground->pixel(x, 0)));
    }
  }
}

// In mask mode the row yields coverage instead of pixels: the selection's weight scaled by the
// result's alpha, merged into the map by maximum. Weight 200 with alpha 128 gives 200 * 129 / 256
// = 100.
TEST(ActionMaskMode, CoverageFromResultAlpha) {
  for (bool cmyka : {false, true}) {
    const int w = 8, a = cmyka ? 4 : 3;
    auto ground = std::make_shared<RowImage>(w, 2, cmyka), out = std::make_shared<RowImage>(w, 2, cmyka);
    const int alphas[] = {255, 128, 0, 64, 255, 200, 1, 255};
    for (int x = 0; x < w; ++x) {
      Px p{};
      p[size_t(a)] = alphas[x];
      out->set(x, 1, p);
    }
    const std::vector<uint8_t> weights = {0, 200, 255, 255, 128, 255, 255, 0};
    auto map = MutableIntensityMap::initWithSize(w, 2);
    // The map starts at 9, so a lower coverage must leave it alone: weight 255 with alpha 1 gives
    // 0, and the map keeps 9.
    std::vector<uint8_t> before = {9, 9, 9, 9, 9, 9, 9, 9};
    map->compositeMax(before.data(), 0, 1, w, 1);

    FixedAction action(out);
    action.initWithEngineData(dataWith(1, 0, 0.25));  // play no part here
    action.setSource(ground);
    action.setMask(std::make_shared<TableMask>(0, w, weights));
    action.preLaunchMainThread();
    action.preLaunchExecThread();
    action.maskRow(1, *map);
    action.postEndExecThread();

    std::vector<uint8_t> row(w);
    map->getRow(row.data(), 0, 1, w);
    for (int x = 0; x < w; ++x) {
      int m = weights[size_t(x)];
      if (alphas[x] < 255) m = m * (alphas[x] + (alphas[x] >= 128 ? 1 : 0)) / 256;
      EXPECT_EQ(row[size_t(x)], std::max(9, m)) << "x " << x;
    }
    // The source is fetched once for the whole row, although this action ignores the pixels it is
    // handed.
    EXPECT_EQ(ground->reads, 1);
  }
}

TEST(ActionMaskMode, ZeroRowReadsNothingAndClearResultChangesNothing) {
  const int w = 6;
  auto ground = std::make_shared<RowImage>(w, 1, false), out = std::make_shared<RowImage>(w, 1, false);
  auto map = MutableIntensityMap::initWithSize(w, 1);
  std::vector<uint8_t> seeded = {0, 5, 10, 15, 20, 25};
  map->compositeMax(seeded.data(), 0, 0, w, 1);
  // Both passes share one map that is not reset in between, so the seeded row must survive an
  // unselected row and then a fully selected row whose result is clear.
  for (const std::vector<uint8_t>& weights : {std::vector<uint8_t>(w, 0), std::vector<uint8_t>(w, 255)}) {
    FixedAction action(out);  // alpha 0 everywhere
    action.initWithEngineData(dataWith(6, 11, 1));
    action.setSource(ground);
    action.setMask(std::make_shared<TableMask>(0, w, weights));
    action.preLaunchMainThread();
    action.preLaunchExecThread();
    action.maskRow(0, *map);
    action.postEndExecThread();
    std::vector<uint8_t> row(w);
    map->getRow(row.data(), 0, 0, w);
    EXPECT_EQ(row, seeded);
  }
  EXPECT_EQ(ground->reads, 1);  // only for the selected row
}

TEST(ActionBounds, MarqueeLayerAndDocumentWithoutADocument) {
  auto src = std::make_shared<RowImage>(20, 10, false);
  int x0, y0, x1, y1;
  Action action;
  action.setSource(src);
  action.preLaunchMainThread();
  // The weight is the source's area, 20 * 10 pixels.
  EXPECT_DOUBLE_EQ(action.progressWeight(), 200.0);
  action.getLayerBounds(&x0, &y0, &x1, &y1);
  // Bounds are inclusive at both ends, so a width of 20 ends at column 19.
  EXPECT_EQ((std::array{x0, y0, x1, y1}), (std::array{0, 0, 19, 9}));
  // A selection gives its own bounds, even when it covers the whole layer.
  action.setMask(std::make_shared<TableMask>(0, 20, std::vector<uint8_t>(20, 255)));
  action.getBounds(&x0, &y0, &x1, &y1);
  // The mask is 1000 rows high and its bounds come back uncut, reaching past the 10 rows of the
  // source.
  EXPECT_EQ((std::array{x0, y0, x1, y1}), (std::array{0, 0, 19, 999}));
  action.setMask(std::make_shared<Mask>(3, 2, 5, 4));
  action.getMarqueeBounds(&x0, &y0, &x1, &y1);
  EXPECT_EQ((std::array{x0, y0, x1, y1}), (std::array{3, 2, 7, 5}));
}


namespace {
// The bounds tests use only the bitmap's size; its pixels play no part.
std::shared_ptr<OBitmap> plainBitmap(int w, int h) {
  return HVBitmap::initWithBitmapDataPlanes<OBitmap>(nullptr, w, h, 8, 4, true, false, NSDeviceRGBColorSpace);
}
// Type 0 asks for the document's bounds and type 2 for the marquee's. Another type would return
// four zeros without asking the action.
std::array<int, 4> boundsOf(Action& action, int type) {
  std::array<int, 4> b{};
  if (type == 0) action.getDocumentBounds(&b[0], &b[1], &b[2], &b[3]);
  if (type == 2) action.getMarqueeBounds(&b[0], &b[1], &b[2], &b[3]);
  return b;
}
}  // namespace

TEST(ActionBounds, DocumentBoundsInTheLayersGrid) {
  auto document = allocWithDedicatedZone<Document>();
  // The point given is the layer's centre: a 20 by 10 bitmap at (10, 5) covers the document from
  // (0, 0) to (20, 10). This first check runs before the second layer is added, because that layer
  // enlarges the document's box.
  auto small = Layer::initWithBitmap(plainBitmap(20, 10), document.get(), QPointF(10, 5));
  ASSERT_TRUE(small);
  document->addLayer(small);
  {
    // The only layer, filling the document: the same as the layer bounds,
    // also for a marquee without a selection.
    Action action;
    action.setLayer(small);
    action.setSource(small->bitmap());
    action.setMask(std::make_shared<Mask>(0, 0, 20, 10));
    action.preLaunchMainThread();
    EXPECT_EQ(boundsOf(action, 0), (std::array{0, 0, 19, 9}));
    EXPECT_EQ(boundsOf(action, 2), (std::array{0, 0, 19, 9}));
  }
  auto large = Layer::initWithBitmap(plainBitmap(40, 30), document.get(), QPointF(30, 25));
  ASSERT_TRUE(large);
  document->addLayer(large);
  // These checks pin the geometry from which the expected bounds below are derived, so a change in
  // layer placement fails here first.
  ASSERT_EQ(small->boundingBox(), QRectF(0, 0, 20, 10));
  ASSERT_EQ(large->boundingBox(), QRectF(10, 10, 40, 30));
  ASSERT_EQ(document->layerBoundingBox(), QRectF(0, 0, 50, 40));
  struct Case {
    std::shared_ptr<Layer> layer;
    std::array<int, 4> want;
  };
  // Each expected box is the document's box moved by the layer's origin, with inclusive ends. The
  // large layer starts at (10, 10), so the range 0 to 49 becomes -10 to 39 and 0 to 39 becomes -10
  // to 29.
  for (const Case& c : {Case{small, {0, 0, 49, 39}}, Case{large, {-10, -10, 39, 29}}}) {
    Action action;
    action.setLayer(c.layer);
    action.setSource(c.layer->bitmap());
    const int w = c.layer->bitmap()->width(), h = c.layer->bitmap()->height();
    action.setMask(std::make_shared<Mask>(0, 0, w, h));  // no selection
    action.preLaunchMainThread();
    EXPECT_EQ(boundsOf(action, 0), c.want);
    // With a mask of exactly the layer's size, the marquee bounds are the document's and may reach
    // outside the layer, even to negative coordinates.
    EXPECT_EQ(boundsOf(action, 2), c.want);
  }
}
