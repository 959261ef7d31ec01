// Point operations: the sampled tables, the in-place path against the
// general pipeline and against a per-pixel formula written here on the
// stored samples, which settings take which path, and undo of an in-place run.
#include "engine/core/ChannelMapAction.h"

#include "document/masks/Mask.h"
#include "engine/ActionFixtures.h"
#include "engine/core/ActionData.h"
#include "platform/Color.h"
#include "raster/BitmapUndoEntry.h"
#include "raster/OBitmap.h"
#include "support/Bitmaps.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

using Transfer = std::function<void(double* values, double x)>;

// The same function for every channel but alpha.
Transfer colourAndAlpha(std::function<double(double)> colour, std::function<double(double)> alphaFn) {
  return [colour, alphaFn](double* v, double x) {
    for (int k = 0; k < 8; ++k) v[k] = k == 3 ? alphaFn(x) : colour(x);
  };
}

double same(double x) { return x; }
double invert(double x) { return 1.0 - x; }
double brighter(double x) { return x + 0.2; }

// A channel map with a given transfer function that counts the calls of the
// general path and shows its tables.
class TableAction : public ChannelMapAction {
 public:
  explicit TableAction(Transfer transfer = nullptr) : transfer_(std::move(transfer)) {}
  void getTransferFunction(double values[8], double x) override {
    if (transfer_)
      transfer_(values, x);
    else
      ChannelMapAction::getTransferFunction(values, x);
  }
  void getRGBAPixel(RGBAPixel* p, int x, int y, int count) override {
    ++generalCalls;
    ChannelMapAction::getRGBAPixel(p, x, y, count);
  }
  void getCMYKAPixel(CMYKAPixel* p, int x, int y, int count) override {
    ++generalCalls;
    ChannelMapAction::getCMYKAPixel(p, x, y, count);
  }
  const int* table(int k) const {
    const int* tables[8] = {red, green, blue, alpha, cyan, magenta, yellow, black};
    return tables[k];
  }
  bool inPlaceAvailable() const { return directAccess; }
  int generalCalls = 0;

 private:
  Transfer transfer_;
};

// Weights that vary over both directions, inside a rectangle.
class GridMask : public Mask {
 public:
  GridMask(int x, int y, int w, int h) : Mask(x, y, w, h) {}
  static int weightAt(int x, int y) {
    static const int weights[] = {0, 255, 128, 127, 1, 254, 64, 200, 129, 255, 33};
    return weights[(x * 7 + y * 3) % 11];
  }
  void getSpan(unsigned char* buffer, int x, int y, int count) const override {
    for (int i = 0; i < count; ++i) {
      const int col = x + i;
      const bool inside = col >= minX_ && col <= maxX_ && y >= minY_ && y <= maxY_;
      buffer[i] = static_cast<unsigned char>(inside ? weightAt(col, y) : 0);
    }
  }
};

using Layout = testsupport::BitmapLayout;
using testsupport::layoutOf;

const Layout kLayouts[] = {
    layoutOf(NSDeviceRGBColorSpace, 8, false, false, 0, "RGB"),
    layoutOf(NSCalibratedRGBColorSpace, 8, true, false, 0, "RGBA"),
    layoutOf(NSDeviceCMYKColorSpace, 8, false, false, 0, "CMYK"),
    layoutOf(NSDeviceCMYKColorSpace, 8, true, false, 0, "CMYKA"),
};

using testsupport::makeBitmap;

// Premultiplied samples as our writers make them (colour at most alpha),
// with clear, opaque and partial alphas.
void fillRandom(OBitmap& b, const Layout& l, unsigned seed) {
  std::mt19937 rng(seed);
  const int spp = b.samplesPerPixel();
  for (int row = 0; row < b.pixelsHigh(); ++row) {
    unsigned char* p = b.bitmapData() + static_cast<size_t>(row) * b.bytesPerRow();
    for (int x = 0; x < b.pixelsWide(); ++x, p += spp) {
      const unsigned kind = rng() % 4;
      const int a = !l.alpha || kind == 0 ? 255 : kind == 1 ? 0 : static_cast<int>(rng() % 256);
      for (int c = 0; c < l.colours(); ++c) p[c] = static_cast<unsigned char>(rng() % (a + 1));
      if (l.alpha) p[l.colours()] = static_cast<unsigned char>(a);
    }
  }
}

std::vector<unsigned char> bytesOf(const OBitmap& b) {
  const unsigned char* d = b.bitmapData();
  return {d, d + static_cast<size_t>(b.bytesPerRow()) * b.pixelsHigh()};
}

// "" when equal, else where the first difference lies, for readable failures.
std::string difference(const std::vector<unsigned char>& got, const std::vector<unsigned char>& want) {
  if (got.size() != want.size()) return "sizes differ";
  for (size_t i = 0; i < got.size(); ++i)
    if (got[i] != want[i])
      return "byte " + std::to_string(i) + ": " + std::to_string(got[i]) + " instead of " + std::to_string(want[i]);
  return "";
}

struct Settings {
  int compositing = 6, filtering = 11;
  double intensity = 1.0;
  bool brush = false;
  std::shared_ptr<Mask> mask;  // null: the whole layer without selection
};

std::shared_ptr<ActionData> dataFor(const Settings& r) {
  auto data = ActionData::engineDataForRootName("Test");
  data->setCompositing(ActionData::compositingNameForTag(r.compositing));
  data->setFiltering(ActionData::filteringNameForTag(r.filtering));
  data->setIntensity(r.intensity);
  return data;
}

// The engine's sequence over every row, inside one undo operation.
std::shared_ptr<BitmapUndoEntry> runOver(TableAction& action, const std::shared_ptr<OBitmap>& b, const Settings& r) {
  b->beginOperation();
  action.initWithEngineData(dataFor(r));
  action.setSource(b);
  action.setDestination(b);
  action.setMask(r.mask ? r.mask : std::make_shared<Mask>(0, 0, b->pixelsWide(), b->pixelsHigh()));
  action.setBrushMode(r.brush);
  action.preLaunchMainThread();
  action.preLaunchExecThread();
  for (int y = 0; y < b->pixelsHigh(); ++y) action.compositeRow(y);
  action.postEndExecThread();
  action.postEndMainThread();
  return b->endOperation();
}

// ---- the stored-sample formula, one pixel at a time ----

// Both directions rounded to nearest, halves up, on every layout.
int straightOf(const Layout&, int c, int a) { return a == 0 ? 0 : std::min(255, (2 * c * 255 + a) / (2 * a)); }

int storedOf(const Layout&, int c, int a) { return (2 * c * a + 255) / 510; }

// The stored samples of one pixel after the map under mask weight m.
std::vector<int> expectedPixel(const Layout& l, const TableAction& t, const unsigned char* p, int m) {
  const int n = l.colours();
  std::vector<int> in(p, p + n + (l.alpha ? 1 : 0)), out = in;
  const int* colourTable[4];
  for (int k = 0; k < n; ++k) colourTable[k] = t.table(n == 3 ? k : 4 + k);
  if (m == 0) return out;
  const int w = m + (m >= 128 ? 1 : 0);
  if (!l.alpha) {
    for (int k = 0; k < n; ++k) {
      const int mapped = colourTable[k][in[k]];
      out[k] = m == 255 ? mapped : (w * mapped + in[k] * (256 - w)) / 256;
    }
    return out;
  }
  const int a = in[n];
  std::vector<int> s(n), c(n);
  for (int k = 0; k < n; ++k) s[k] = straightOf(l, in[k], a);
  int a2;
  if (m == 255) {
    for (int k = 0; k < n; ++k) c[k] = colourTable[k][s[k]];
    a2 = t.table(3)[a];
  } else {
    const int pw = w * t.table(3)[a], qw = (256 - w) * a;
    const int sum = pw + qw;
    for (int k = 0; k < n; ++k) c[k] = (pw * colourTable[k][s[k]] + s[k] * qw) / std::max(1, sum);
    a2 = sum / 256;
  }
  if (c == s && a2 == a) return out;  // nothing changes: the stored samples stay
  for (int k = 0; k < n; ++k) out[k] = storedOf(l, c[k], a2);
  out[n] = a2;
  return out;
}

void expectFormula(const Layout& l, const OBitmap& b, const std::vector<unsigned char>& before, const TableAction& t,
                   const std::function<int(int, int)>& weight) {
  const int spp = b.samplesPerPixel();
  for (int row = 0; row < b.pixelsHigh(); ++row)
    for (int x = 0; x < b.pixelsWide(); ++x) {
      const size_t o = static_cast<size_t>(row) * b.bytesPerRow() + static_cast<size_t>(x) * spp;
      const int y = b.pixelsHigh() - 1 - row;
      const std::vector<int> want = expectedPixel(l, t, before.data() + o, weight(x, y));
      const std::vector<int> got(b.bitmapData() + o, b.bitmapData() + o + spp);
      ASSERT_EQ(got, want) << l.name << " x " << x << " y " << y << " m " << weight(x, y) << " stored "
                           << int(before[o]) << "," << int(before[o + spp - 1]);
    }
}

}  // namespace

TEST(ChannelMapTables, SampledRoundedAndClamped) {
  // A different function on each channel, including values outside 0 … 1.
  TableAction action([](double* v, double x) {
    v[0] = x;
    v[1] = 1.0 - x;
    v[2] = 1.2;
    v[3] = -0.1;
    v[4] = x * x;
    v[5] = 2.0 * x - 0.5;
    v[6] = std::nan("");
    v[7] = 0.5;
  });
  action.initWithEngineData(nullptr);
  action.preLaunchExecThread();
  for (int i = 0; i < 256; ++i) {
    const double x = i / 255.0;
    const auto entry = [](double v) { return std::clamp(static_cast<int>(std::trunc(v * 255.0 + 0.5)), 0, 255); };
    EXPECT_EQ(action.table(0)[i], i);
    EXPECT_EQ(action.table(1)[i], 255 - i);
    EXPECT_EQ(action.table(2)[i], 255);
    EXPECT_EQ(action.table(3)[i], 0);
    EXPECT_EQ(action.table(4)[i], entry(x * x)) << i;
    EXPECT_EQ(action.table(5)[i], entry(2.0 * x - 0.5)) << i;
    EXPECT_EQ(action.table(6)[i], 0);
    EXPECT_EQ(action.table(7)[i], 128);
  }
  action.postEndExecThread();

  // The base class is the identity on all eight tables.
  TableAction identity;
  identity.initWithEngineData(nullptr);
  identity.preLaunchExecThread();
  for (int k = 0; k < 8; ++k)
    for (int i = 0; i < 256; ++i) ASSERT_EQ(identity.table(k)[i], i) << "table " << k;
  identity.postEndExecThread();
}

TEST(ChannelMapInPlace, IdentityLeavesEveryStoredSample) {
  for (const Layout& l : kLayouts) {
    auto b = makeBitmap<OBitmap>(l, 37, 23);
    fillRandom(*b, l, 3);
    const auto before = bytesOf(*b);
    TableAction action;
    runOver(action, b, Settings{});
    EXPECT_EQ(action.generalCalls, 0) << l.name;
    EXPECT_EQ(bytesOf(*b), before) << l.name;
    if (!l.alpha) {
      // The general path leaves opaque layouts as they are too.
      TableAction brush;
      Settings r;
      r.brush = true;
      runOver(brush, b, r);
      EXPECT_GT(brush.generalCalls, 0);
      EXPECT_EQ(bytesOf(*b), before) << l.name;
    }
  }
}

TEST(ChannelMapInPlace, SamePixelsAsTheGeneralPath) {
  // Tables without fixed points where it matters, so every pixel changes and
  // both paths write it; brush mode takes the general path with Copy, All and
  // full strength. A layout without alpha has no alpha to map: its runs keep
  // the alpha table at the identity.
  enum Layouts { kAll, kOpaque, kWithAlpha };
  struct Case {
    const char* name;
    Transfer transfer;
    Layouts layouts;
  };
  const Case cases[] = {
      {"invert, alpha curve", colourAndAlpha(invert, [](double x) { return 0.8 * x + 0.1; }), kWithAlpha},
      {"invert", colourAndAlpha(invert, same), kAll},
      {"brighter", colourAndAlpha(brighter, same), kOpaque},
  };
  for (const Case& c : cases)
    for (const Layout& l : kLayouts) {
      if ((c.layouts == kOpaque && l.alpha) || (c.layouts == kWithAlpha && !l.alpha)) continue;
      for (bool masked : {false, true}) {
        // Masked spans blend; with alpha a blend may give back the pixel it
        // started from, which only the in-place path keeps byte for byte.
        if (masked && l.alpha) continue;
        auto direct = makeBitmap<OBitmap>(l, 41, 19), general = makeBitmap<OBitmap>(l, 41, 19);
        fillRandom(*direct, l, 11);
        std::memcpy(general->bitmapData(), direct->bitmapData(), bytesOf(*direct).size());
        Settings r;
        if (masked) r.mask = std::make_shared<GridMask>(3, 2, 30, 15);
        TableAction inPlace(c.transfer), pipeline(c.transfer);
        runOver(inPlace, direct, r);
        r.brush = true;
        runOver(pipeline, general, r);
        EXPECT_EQ(inPlace.generalCalls, 0);
        EXPECT_GT(pipeline.generalCalls, 0);
        EXPECT_EQ(difference(bytesOf(*direct), bytesOf(*general)), "") << c.name << " " << l.name << (masked ? " masked" : "");
      }
    }
}

TEST(ChannelMapInPlace, StoredSamplesFollowTheFormula) {
  // Every stored colour against every alpha, colours above their alpha
  // included; a whole-layer run and one masked run inside a rectangle.
  const Transfer curve = [](double* v, double x) {
    for (int k = 0; k < 8; ++k) v[k] = std::pow(x, 0.4 + 0.2 * k);
    v[3] = 0.9 - 0.7 * x;
  };
  for (const Layout& l : kLayouts) {
    auto b = makeBitmap<OBitmap>(l, 259, 256);  // whole vector blocks and a remainder
    const int spp = b->samplesPerPixel();
    for (int row = 0; row < 256; ++row)
      for (int x = 0; x < b->pixelsWide(); ++x) {
        unsigned char* p = b->bitmapData() + static_cast<size_t>(row) * b->bytesPerRow() + static_cast<size_t>(x) * spp;
        for (int c = 0; c < l.colours(); ++c) p[c] = static_cast<unsigned char>((x + 37 * c) % 256);
        if (l.alpha) p[l.colours()] = static_cast<unsigned char>(row);
      }
    const auto before = bytesOf(*b);
    {
      TableAction action(curve);
      runOver(action, b, Settings{});
      EXPECT_EQ(action.generalCalls, 0);
      expectFormula(l, *b, before, action, [](int, int) { return 255; });
    }
    std::memcpy(b->bitmapData(), before.data(), before.size());
    {
      TableAction action(curve);
      Settings r;
      r.mask = std::make_shared<GridMask>(5, 9, 200, 180);
      runOver(action, b, r);
      EXPECT_EQ(action.generalCalls, 0);
      expectFormula(l, *b, before, action, [](int x, int y) {
        return x >= 5 && x < 205 && y >= 9 && y < 189 ? GridMask::weightAt(x, y) : 0;
      });
    }
  }
}

TEST(ChannelMapInPlace, ClearPixelTakesAlphaZerosEntry) {
  const Layout& rgba = kLayouts[1];
  auto b = makeBitmap<OBitmap>(rgba, 2, 1);
  const unsigned char start[] = {50, 60, 70, 0, 0, 0, 0, 0};  // colours under alpha 0 are never seen
  for (bool inverted : {false, true}) {
    std::memcpy(b->bitmapData(), start, sizeof start);
    TableAction action(colourAndAlpha(inverted ? invert : same, [](double) { return 0.5; }));
    runOver(action, b, Settings{});
    // Colours 0 through the colour tables, then premultiplied by alpha[0] = 128.
    const unsigned char c = inverted ? (255 * 129) >> 8 : 0;
    const std::vector<unsigned char> want = {c, c, c, 128, c, c, c, 128};
    EXPECT_EQ(bytesOf(*b), want);
  }
}

TEST(ChannelMapPaths, WhichSettingsMapInPlace) {
  struct Case {
    const char* name;
    const std::string& space;
    int spp;
    bool alpha, planar;
    Settings run;
    bool inPlace;
  };
  Settings add, red, half, brush, over;
  add.compositing = 0;
  red.filtering = 0;
  half.intensity = 0.5;
  over.intensity = 1.5;
  brush.brush = true;
  const Case cases[] = {
      {"RGB Copy All 1.0", NSDeviceRGBColorSpace, 3, false, false, Settings{}, true},
      {"calibrated RGBA", NSCalibratedRGBColorSpace, 4, true, false, Settings{}, true},
      {"CMYK", NSDeviceCMYKColorSpace, 4, false, false, Settings{}, true},
      {"CMYKA", NSDeviceCMYKColorSpace, 5, true, false, Settings{}, true},
      {"Add", NSDeviceRGBColorSpace, 3, false, false, add, false},
      {"Red filter", NSDeviceRGBColorSpace, 3, false, false, red, false},
      {"intensity 0.5", NSDeviceRGBColorSpace, 3, false, false, half, false},
      {"intensity 1.5", NSDeviceRGBColorSpace, 3, false, false, over, false},
      {"brush mode", NSDeviceRGBColorSpace, 3, false, false, brush, false},
      {"grey", NSCalibratedWhiteColorSpace, 1, false, false, Settings{}, false},
      {"grey with alpha", NSCalibratedWhiteColorSpace, 2, true, false, Settings{}, false},
      {"planar RGBA", NSDeviceRGBColorSpace, 4, true, true, Settings{}, false},
  };
  for (const Case& c : cases) {
    auto b = OBitmap::initWithBitmapDataPlanes(nullptr, 9, 4, 8, c.spp, c.alpha, c.planar, c.space);
    ASSERT_TRUE(b) << c.name;
    TableAction action(colourAndAlpha(invert, same));
    runOver(action, b, c.run);
    EXPECT_EQ(action.generalCalls == 0, c.inPlace) << c.name;
    // Brush mode and the tags are checked per row: the bitmap and the
    // intensity alone would allow the in-place path there.
    const bool perRow = c.run.brush || c.run.compositing != 6 || c.run.filtering != 11;
    EXPECT_EQ(action.inPlaceAvailable(), c.inPlace || perRow) << c.name;
  }

  // A destination other than the source maps through the pipeline.
  auto source = makeBitmap<OBitmap>(kLayouts[0], 6, 3), target = makeBitmap<OBitmap>(kLayouts[0], 6, 3);
  fillRandom(*source, kLayouts[0], 5);
  TableAction action(colourAndAlpha(invert, same));
  action.initWithEngineData(dataFor(Settings{}));
  action.setSource(source);
  action.setDestination(target);
  action.setMask(std::make_shared<Mask>(0, 0, 6, 3));
  action.preLaunchMainThread();
  action.preLaunchExecThread();
  EXPECT_FALSE(action.inPlaceAvailable());
  for (int y = 0; y < 3; ++y) action.compositeRow(y);
  action.postEndExecThread();
  const auto in = bytesOf(*source), out = bytesOf(*target);
  for (size_t i = 0; i < in.size(); ++i) ASSERT_EQ(out[i], 255 - in[i]);
}

TEST(ChannelMapInPlace, UndoRestoresThePixels) {
  for (const Layout& l : kLayouts)
    for (bool masked : {false, true}) {
      auto b = makeBitmap<OBitmap>(l, 70, 45);  // several undo tiles
      fillRandom(*b, l, 17);
      const auto before = bytesOf(*b);
      TableAction action(colourAndAlpha(invert, [](double x) { return 1.0 - x / 2; }));
      Settings r;
      if (masked) r.mask = std::make_shared<GridMask>(10, 5, 40, 30);
      auto entry = runOver(action, b, r);
      ASSERT_TRUE(entry);
      const auto after = bytesOf(*b);
      ASSERT_NE(after, before);
      entry->performUndo();
      EXPECT_EQ(bytesOf(*b), before) << l.name;
      entry->performRedo();
      EXPECT_EQ(bytesOf(*b), after) << l.name;
    }
}
