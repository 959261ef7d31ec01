// The copy job: the selected pixels of a view's main layer on the pasteboard
// as TIFF, cropped to what the selection covers, coverage folded into alpha;
// run as a job of its document, leaving the document and, when stopped, the
// pasteboard as they were.
#include "engine/core/CopyEngine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "document/DocumentTestSupport.h"
#include "document/SelectionFixtures.h"
#include "document/masks/Mask.h"
#include "document/selections/MarqueeGroup.h"
#include "document/selections/MarqueeQuery.h"
#include "engine/JobTestSupport.h"
#include "engine/jobs/Scheduler.h"
#include "kit/MemoryManagement.h"
#include "platform/Color.h"
#include "platform/NotificationCenter.h"
#include "platform/MainThreadChannel.h"
#include "platform/Pasteboard.h"
#include "raster/PixelColor.h"
#include "raster/UndoHistory.h"
#include "support/Bitmaps.h"

using jobtest::MainLoop;
using jobtest::Recorder;
using jobtest::RecordingEngine;

namespace {

// A view that also answers which selections it shows.
class CopyView : public docsupport::FakeView, public MarqueeQuery {
 public:
  using FakeView::FakeView;
  // Both marquee lists answer the same `active` vector, so a test steers what a job sees in this
  // view by changing one list. A marquee added to the document alone stays out of it.
  const GroupObjectList& activeMarquees() const override { return active; }
  const GroupObjectList& selectedMarquees() const override { return active; }
  int selectedTool() const override { return 0; }
  GroupObjectList active;
};

using Layout = testsupport::BitmapLayout;
using testsupport::layoutOf;

// Tests pick entries by position: 0 is RGB with alpha, 1 is RGB without alpha, 3 is CMYK with
// alpha. Add new layouts at the end, or those tests change their meaning.
const Layout kLayouts[] = {
    layoutOf(NSDeviceRGBColorSpace, 8, true, false, 0, "RGBA"),
    layoutOf(NSDeviceRGBColorSpace, 8, false, false, 0, "RGB"),
    layoutOf(NSDeviceRGBColorSpace, 16, true, true, 0, "planar RGBA 16"),
    layoutOf(NSDeviceCMYKColorSpace, 8, true, false, 0, "CMYKA"),
    layoutOf(NSDeviceCMYKColorSpace, 8, false, true, 0, "planar CMYK"),
    layoutOf(NSDeviceWhiteColorSpace, 8, false, false, 0, "grey"),
    layoutOf(NSDeviceWhiteColorSpace, 8, true, false, 0, "grey with alpha"),
};

bool isCMYK(const Layout& l) { return l.isCMYK(); }

std::shared_ptr<OBitmap> emptyBitmap(const Layout& l, int w, int h) { return testsupport::makeBitmap<OBitmap>(l, w, h); }

// Colours that differ from pixel to pixel, alpha too where the layout has it.
std::shared_ptr<OBitmap> patternBitmap(const Layout& l, int w, int h) {
  // Both an RGB and a CMYK row are filled for each y, and only the one that fits the layout is
  // written. The result depends on nothing but layout and size, so a second call gives an
  // untouched reference for a layer that a job has worked on.
  auto b = emptyBitmap(l, w, h);
  std::vector<RGBAPixel> rgba(w);
  std::vector<CMYKAPixel> cmyka(w);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      // Alpha is 255 on every fifth diagonal and otherwise lies between 40 and 255; pixel 1,0 gets
      // 40 + 13 = 53. It is never 0, so a transparent pixel in a copy can only come from the
      // coverage.
      const uint8_t a = (x + y) % 5 == 0 ? 255 : uint8_t(40 + (x * 13 + y * 29) % 216);
      // The casts wrap modulo 256 on larger bitmaps, which is harmless here: at x 39, y 23 red is
      // 296, stored as 40.
      rgba[x] = RGBAPixel{uint8_t(x * 7 + y), uint8_t(y * 5 + 3), uint8_t(255 - x * 3), a};
      cmyka[x] = CMYKAPixel{uint8_t(x * 7 + y), uint8_t(y * 5 + 3), uint8_t(255 - x * 3), uint8_t(x * y), a};
    }
    if (isCMYK(l))
      b->putCMYKAPixel(cmyka.data(), 0, y, w);
    else
      b->putRGBAPixel(rgba.data(), 0, y, w);
  }
  return b;
}

struct Rect {
  int x = 0, y = 0, w = 0, h = 0;
  bool operator==(const Rect& o) const { return x == o.x && y == o.y && w == o.w && h == o.h; }
};

// What the copy must hold: the covered part of the layer, alpha times
// coverage, in the source's layout with alpha. Built from the weights and
// the layer's own pixels, not from the engine's steps.
struct Expected {
  // In pixels of the source layer. When no copy is expected, `crop` stays all zero and `pixels`
  // stays null, so callers check `pixels` before they use it.
  Rect crop;
  std::shared_ptr<OBitmap> pixels;
};

// `weights` holds one coverage value from 0 to 255 for each pixel of the source, row after row.
// `maskBounds` matters only when all of them are 0.
Expected expectedCopy(OBitmap& source, const Layout& l, const std::vector<int>& weights, const Rect& maskBounds) {
  const int w = source.pixelsWide(), h = source.pixelsHigh();
  // The box starts inside out, so the first covered pixel sets all four edges, and an x1 still at
  // -1 afterwards means that no pixel was covered.
  int x0 = w, x1 = -1, y0 = h, y1 = -1;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (weights[size_t(y) * w + x]) {
        x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
      }
  Expected e;
  if (x1 < 0) {
    // No coverage anywhere: one pixel is kept, the last of the bounds inside the layer.
    const int bx1 = std::min(maskBounds.x + maskBounds.w - 1, w - 1);
    // The bounds may reach past the layer, so their last row and column are held to the layer's.
    // Bounds ending at x 63 over a layer 20 wide give column 19.
    const int by1 = std::min(maskBounds.y + maskBounds.h - 1, h - 1);
    // If the clamped end lies before the clamped start, the bounds miss the layer. With bounds
    // from x 56 to 63 and a layer 20 wide, 19 is less than 56 and the empty result goes back.
    if (bx1 < std::max(maskBounds.x, 0) || by1 < std::max(maskBounds.y, 0)) return e;  // outside: no copy
    x0 = x1 = bx1;
    y0 = y1 = by1;
  }
  // Both edges are inclusive, hence the + 1: columns 45 to 54 make a width of 10.
  e.crop = Rect{x0, y0, x1 - x0 + 1, y1 - y0 + 1};
  Layout withAlpha = l;
  // The sample count includes alpha, so a layout without it grows by one: RGB goes from 3 to 4,
  // grey from 1 to 2. Planar order, depth and colour space carry over.
  if (!l.alpha) ++withAlpha.spp;
  withAlpha.alpha = true;
  e.pixels = emptyBitmap(withAlpha, e.crop.w, e.crop.h);
  // Takes the smaller of alpha and coverage, not their product. Alpha 100 under weight 128 stays
  // 100, while alpha 255 under weight 128 becomes 128, and weight 0 always gives 0.
  auto fold = [&](uint8_t a, int x, int y) {
    return std::min<uint8_t>(a, uint8_t(weights[size_t(y) * w + x]));
  };
  for (int y = 0; y < e.crop.h; ++y)
    for (int x = 0; x < e.crop.w; ++x) {
      // The crop's own pixels count from 0, but the source and the weights are addressed in layer
      // pixels, so the crop's origin is added for both.
      const int sx = e.crop.x + x, sy = e.crop.y + y;
      if (isCMYK(l)) {
        CMYKAPixel p;
        source.getCMYKAPixel(&p, sx, sy, 1);
        p.a = fold(p.a, sx, sy);
        e.pixels->putCMYKAPixel(&p, x, y, 1);
      } else {
        // Grey layouts take this branch too, as only CMYK has a pixel kind of its own here.
        RGBAPixel p;
        source.getRGBAPixel(&p, sx, sy, 1);
        p.a = fold(p.a, sx, sy);
        e.pixels->putRGBAPixel(&p, x, y, 1);
      }
    }
  return e;
}

// TIFF tells no device grey or RGB from calibrated ones; the reader answers the calibrated.
std::string asReadFromTIFF(const std::string& space) {
  // Only the two device names change; a CMYK space comes back under the name it had.
  if (space == NSDeviceRGBColorSpace) return NSCalibratedRGBColorSpace;
  if (space == NSDeviceWhiteColorSpace) return NSCalibratedWhiteColorSpace;
  return space;
}

// Gives null when the data can't be read as TIFF, so a test must assert the result before it reads
// a pixel.
std::shared_ptr<OBitmap> decode(const std::vector<uint8_t>& tiff) {
  auto rep = BitmapImageRep::imageRepWithTIFFData(tiff.data(), tiff.size());
  return rep ? std::make_shared<OBitmap>(std::move(*rep)) : nullptr;
}

// Every pixel equal, read as the layout's pixel kind; names the first miss.
::testing::AssertionResult samePixels(OBitmap& actual, OBitmap& expected) {
  // Sizes are compared first because the loops below run over the expected size and would
  // otherwise read outside a smaller actual bitmap.
  if (actual.pixelsWide() != expected.pixelsWide() || actual.pixelsHigh() != expected.pixelsHigh())
    return ::testing::AssertionFailure() << "size " << actual.pixelsWide() << "x" << actual.pixelsHigh()
                                         << ", expected " << expected.pixelsWide() << "x" << expected.pixelsHigh();
  for (int y = 0; y < expected.pixelsHigh(); ++y)
    for (int x = 0; x < expected.pixelsWide(); ++x) {
      // The expected bitmap decides how both are read, so an actual bitmap in another colour space
      // is compared through the same pixel kind.
      if (expected.isCMYKA()) {
        CMYKAPixel p, q;
        actual.getCMYKAPixel(&p, x, y, 1);
        expected.getCMYKAPixel(&q, x, y, 1);
        if (p.c != q.c || p.m != q.m || p.y != q.y || p.k != q.k || p.a != q.a)
          return ::testing::AssertionFailure() << "at " << x << "," << y << " alpha " << int(p.a) << " expected "
                                               << int(q.a);
      } else {
        RGBAPixel p, q;
        actual.getRGBAPixel(&p, x, y, 1);
        expected.getRGBAPixel(&q, x, y, 1);
        if (p.r != q.r || p.g != q.g || p.b != q.b || p.a != q.a)
          return ::testing::AssertionFailure() << "at " << x << "," << y << ": " << int(p.r) << " " << int(p.g)
                                               << " " << int(p.b) << " " << int(p.a) << " expected " << int(q.r)
                                               << " " << int(q.g) << " " << int(q.b) << " " << int(q.a);
      }
    }
  return ::testing::AssertionSuccess();
}

// A selection whose mask stops the worker at one row until the test lets it
// go on; the gate is shared with the copy the job makes of the selection.
struct Gate {
  // Not owned. It must be set before the job starts, and the recorder has to outlive each mask
  // that holds the gate.
  Recorder* recorder = nullptr;
  int row = 0;
  // Guards `open` and `reached`, which the test's thread and the worker both touch. `recorder` and
  // `row` are set before the job begins and are only read after that.
  std::mutex lock;
  std::condition_variable changed;
  bool open = false;
  bool reached = false;
  // The gate never closes again once released, so a later copy with the same selection passes the
  // row without stopping.
  void release() {
    {
      // The flag changes under the lock, so the worker can't test it, find it false and then miss
      // the wake-up that follows.
      std::lock_guard<std::mutex> hold(lock);
      open = true;
    }
    changed.notify_all();
  }
};

class GateMask : public Mask {
 public:
  GateMask(std::shared_ptr<Gate> gate, int w, int h) : Mask(0, 0, w, h), gate_(std::move(gate)) {}
  void getSpan(unsigned char* buffer, int x, int y, int count) const override {
    // Trimming reads single pixels of middle rows; the copy reads runs.
    if (y == gate_->row && count > 1) {
      // The lock is held for the test of `reached` and handed to the wait, which lets go of it
      // while the worker sleeps; otherwise `release` could never get in.
      std::unique_lock<std::mutex> hold(gate_->lock);
      // Recorded on the first arrival only, so further reads of this row add no second entry.
      if (!gate_->reached) {
        gate_->reached = true;
        gate_->recorder->record("gate reached");
      }
      // The predicate makes an already open gate return at once and ignores stray wake-ups. The
      // time limit lets a test that failed before releasing the gate finish instead of hanging in
      // the worker.
      gate_->changed.wait_for(hold, std::chrono::seconds(30), [this] { return gate_->open; });
    }
    // Runs for every row, after the wait where there was one, so the gate delays the coverage but
    // doesn't alter it.
    Mask::getSpan(buffer, x, y, count);
  }

 private:
  std::shared_ptr<Gate> gate_;
};

class GateMarquee : public Marquee {
 public:
  explicit GateMarquee(std::shared_ptr<Gate> gate) : gate_(std::move(gate)) {}
  // The copy gets the same gate, not a new one. With a gate of its own, the job's copy would never
  // see the test's release.
  std::shared_ptr<GroupObject> copy() const override { return std::make_shared<GateMarquee>(gate_); }
  // Ignores any shape or transform of the marquee and covers the whole layer, so a finished copy
  // has the layer's full size.
  std::shared_ptr<Mask> maskForLayer(const LayerPlacement& layer) const override {
    return std::make_shared<GateMask>(gate_, layer.pixelsWide, layer.pixelsHigh);
  }

 private:
  std::shared_ptr<Gate> gate_;
};

const std::string kBefore = "text/plain";

class CopyEngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The maker is shared by all documents and must be in place before `spawnView`, or the view
    // would not be a `CopyView` and the cast below would give null. `TearDown` takes it away
    // again.
    Document::setViewMaker([](Document& d) { return std::make_shared<CopyView>(&d, nullptr, d.documentName()); });
    document = allocWithDedicatedZone<Document>();
    document->setDocumentName("Copy");
    document->spawnView();
    view = std::dynamic_pointer_cast<CopyView>(document->documentViews().front());
    // Counts the idle notifications of this document only, and pokes the main loop so that a
    // waiting `waitUntil` looks at its condition again. Tests compare `idles` with a value taken
    // earlier to learn that their jobs have ended.
    NotificationCenter::defaultCenter().addObserver(this, "DocumentIdle", document.get(), [this](const Notification&) {
      ++idles;
      MainLoop::poke();
    });
    // Something the pasteboard held before the copy.
    Pasteboard& pb = Pasteboard::generalPasteboard();
    pb.declareTypes({kBefore}, nullptr);
    pb.setString("before", kBefore);
    // Read after the test's own two writes, so any change to the count from here on comes from the
    // code under test.
    countBefore = pb.changeCount();
  }
  void TearDown() override {
    // The observer captures this fixture, so it goes before the document closes and the fixture is
    // destroyed.
    NotificationCenter::defaultCenter().removeObserver(this);
    document->close();
    Document::setViewMaker(nullptr);
    // The scheduler is shared between tests; a job still running here would reach into the next
    // one.
    ASSERT_TRUE(MainLoop::waitUntil([] { return !Scheduler::sharedInstance().isBusy(); }));
  }

  std::shared_ptr<Layer> addLayer(std::shared_ptr<OBitmap> bitmap) {
    // Half the size as centre puts the bitmap's corner on the origin: 40 by 24 gives 20,12.
    // Marquee coordinates in the tests can then be read as pixel coordinates. It is worked out
    // before the bitmap is moved away.
    const QPointF centre(bitmap->pixelsWide() / 2.0, bitmap->pixelsHigh() / 2.0);  // pixels on points
    auto layer = Layer::initWithBitmap(std::move(bitmap), document.get(), centre);
    document->addLayer(layer);
    // The newest layer becomes the view's main layer, which is the one the copy reads.
    view->mainLayer = layer;
    return layer;
  }
  // A selection has to be in the document and shown in the view to count. Tests that want one
  // ignored call `addMarquee` alone.
  void select(const std::shared_ptr<GroupObject>& marquee) {
    document->addMarquee(marquee);
    view->active.push_back(marquee);
  }
  void clearSelections() {
    for (const auto& m : view->active) document->removeMarquee(m);
    view->active.clear();
  }
  // The Copy command, run to its end.
  void runCopy() {
    // Taken before the command starts, so an idle notification that comes early still counts as
    // newer.
    const int before = idles;
    // A failed assertion here leaves only this helper, and the calling test goes on to its own
    // checks.
    ASSERT_TRUE(CopyEngine::copySelectionInContext(*view));
    ASSERT_TRUE(MainLoop::waitUntil([&] { return idles > before; }));
  }
  // The change count catches a rewrite with equal content, the string catches lost data, and the
  // missing TIFF type shows that no copy arrived.
  bool pasteboardUnchanged() {
    Pasteboard& pb = Pasteboard::generalPasteboard();
    return pb.changeCount() == countBefore && pb.stringForType(kBefore) == std::optional<std::string>("before") &&
           !pb.hasType(NSTIFFPboardType);
  }
  std::shared_ptr<OBitmap> pasted() {
    auto data = Pasteboard::generalPasteboard().dataForType(NSTIFFPboardType);
    return data ? decode(*data) : nullptr;
  }
  // The weights and bounds of the view's selections over the layer.
  std::vector<int> weightsOver(const Layer& layer, Rect* bounds) {
    // Asks the document's root marquee, so it sees each marquee in the document, shown or not. It
    // fits tests where the two lists agree.
    auto mask = document->rootMarquee()->maskForLayer(layer.placement());
    // Without a mask the weights are all 0 and `bounds` is left alone. An empty Rect then makes
    // `expectedCopy` clamp to -1, which is below 0, and so expect no copy.
    if (!mask) return std::vector<int>(size_t(layer.bitmap()->pixelsWide()) * layer.bitmap()->pixelsHigh(), 0);
    auto w = selfix::weights(mask, layer.bitmap()->pixelsWide(), layer.bitmap()->pixelsHigh());
    *bounds = Rect{mask->minX(), mask->minY(), mask->maxX() - mask->minX() + 1, mask->maxY() - mask->minY() + 1};
    return w;
  }

  std::shared_ptr<Document> document;
  std::shared_ptr<CopyView> view;
  int idles = 0;
  int countBefore = 0;
  Recorder recorder;
};

struct Selection {
  const char* name;
  // A function and not a list of marquees, so each layout gets fresh ones that no earlier round
  // has added, removed or changed.
  std::function<std::vector<std::shared_ptr<Marquee>>()> make;
};

TEST_F(CopyEngineTest, CopiesTheCoveredPixelsOfEveryLayoutWithCoverageInAlpha) {
  // Sizes are half extents. The second rectangle spans x 28 to 44 over a layer 40 wide, so its
  // crop must end at column 39; it also starts above row 0.
  const Selection selections[] = {
      {"ellipse", [] { return std::vector<std::shared_ptr<Marquee>>{selfix::ellipse({20.3, 14.6}, 9.2, 5.4)}; }},
      {"rectangle partly outside",
       [] { return std::vector<std::shared_ptr<Marquee>>{selfix::rectangle({36.0, 2.5}, 8.0, 6.0)}; }},
      {"soft ellipse",
       [] {
         auto m = selfix::ellipse({15.0, 12.0}, 10.0, 7.0);
         m->setSmoothstep(4.0);
         return std::vector<std::shared_ptr<Marquee>>{m};
       }},
      {"ellipse minus a rectangle",
       [] {
         // The cut reaches from x -10 to 50, past both sides of the ellipse, and takes a band from
         // y 7 to 13 out of its middle. The crop must still span both remaining parts.
         auto cut = selfix::rectangle({20.0, 10.0}, 30.0, 3.0);
         cut->setMarqueeType(Marquee::kSubtract);
         return std::vector<std::shared_ptr<Marquee>>{selfix::ellipse({20.0, 10.0}, 12.0, 8.0), cut};
       }},
      {"half-strength rectangle",
       [] {
         auto m = selfix::rectangle({10.0, 10.0}, 4.0, 4.0);
         m->setIntensity(0.5);
         return std::vector<std::shared_ptr<Marquee>>{m};
       }},
  };
  bool sawPartialCoverage = false;
  for (const Layout& l : kLayouts) {
    auto layer = addLayer(patternBitmap(l, 40, 24));
    for (const Selection& s : selections) {
      SCOPED_TRACE(std::string(l.name) + " / " + s.name);
      clearSelections();
      for (const auto& m : s.make()) select(m);
      Rect bounds;
      // Worked out before the command runs, from the same marquees the job is given.
      const auto weights = weightsOver(*layer, &bounds);
      // Notes any weight strictly between 0 and 255. Without one, the loop would pass while
      // testing only full and empty coverage.
      for (int w : weights) sawPartialCoverage |= w > 0 && w < 255;
      const Expected expected = expectedCopy(*layer->bitmap(), l, weights, bounds);
      ASSERT_TRUE(expected.pixels);
      runCopy();
      auto copy = pasted();
      ASSERT_TRUE(copy);
      EXPECT_EQ(copy->bitsPerSample(), l.bps);
      // A layout without alpha gains one sample, since the coverage needs somewhere to go.
      EXPECT_EQ(copy->samplesPerPixel(), l.spp + (l.alpha ? 0 : 1));
      EXPECT_TRUE(copy->hasAlpha());
      EXPECT_EQ(copy->isPlanar(), l.planar);
      EXPECT_EQ(copy->colorSpaceName(), asReadFromTIFF(l.space));
      EXPECT_TRUE(samePixels(*copy, *expected.pixels));
    }
    clearSelections();
    // Layer and selections go before the next layout, so each round has just its own.
    document->removeLayer(layer);
  }
  EXPECT_TRUE(sawPartialCoverage);  // the soft edge really was soft
}

TEST_F(CopyEngineTest, ASmallEllipseGivesItsOwnSizeWithTransparentCorners) {
  auto layer = addLayer(patternBitmap(kLayouts[0], 100, 100));
  select(selfix::ellipse({50.0, 40.0}, 5.0, 3.0));
  runCopy();
  auto copy = pasted();
  ASSERT_TRUE(copy);
  EXPECT_EQ(copy->pixelsWide(), 10);
  EXPECT_EQ(copy->pixelsHigh(), 6);
  // Radii 5 and 3 around 50,40 cover columns 45 to 54 and rows 37 to 42. The four corners of that
  // box lie outside the curve, so their alpha must be 0.
  const std::pair<int, int> corners[] = {{0, 0}, {9, 0}, {0, 5}, {9, 5}};
  for (auto [x, y] : corners) {
    RGBAPixel p;
    copy->getRGBAPixel(&p, x, y, 1);
    EXPECT_EQ(p.a, 0) << x << "," << y;
  }
  RGBAPixel centre, source;
  // The crop starts at 45,37, so pixel 5,3 of the copy is pixel 50,40 of the layer, where the
  // coverage is full and alpha stays as it was.
  copy->getRGBAPixel(&centre, 5, 3, 1);
  layer->bitmap()->getRGBAPixel(&source, 50, 40, 1);
  EXPECT_EQ(centre.a, source.a);
  EXPECT_EQ(centre.r, source.r);
}

TEST_F(CopyEngineTest, WithoutActiveSelectionsTheWholeLayerIsCopied) {
  auto layer = addLayer(patternBitmap(kLayouts[0], 12, 7));
  // In the document but not shown in this view: not used.
  document->addMarquee(selfix::rectangle({2.0, 2.0}, 1.0, 1.0));
  runCopy();
  auto copy = pasted();
  ASSERT_TRUE(copy);
  // A weight of 255 leaves every alpha unchanged, so this expects the plain layer at full size.
  const Expected all = expectedCopy(*layer->bitmap(), kLayouts[0], std::vector<int>(12 * 7, 255), Rect{0, 0, 12, 7});
  EXPECT_EQ(all.crop, (Rect{0, 0, 12, 7}));
  EXPECT_TRUE(samePixels(*copy, *all.pixels));
}

TEST_F(CopyEngineTest, TheSelectionsAreThoseShownWhenTheCommandIsGiven) {
  auto layer = addLayer(patternBitmap(kLayouts[0], 30, 30));
  auto shown = selfix::rectangle({10.0, 10.0}, 3.0, 2.0);
  select(shown);
  document->addMarquee(selfix::rectangle({20.0, 20.0}, 5.0, 5.0));  // not shown in the view
  auto gated = std::make_shared<RecordingEngine>(recorder, "before", 1, true);
  // Held back behind a job, so the selections can change before the copy runs.
  document->addJob(gated);
  ASSERT_TRUE(recorder.waitFor("before start"));
  // The job is added directly because the command itself refuses a busy document.
  auto engine = std::make_shared<CopyEngine>();
  engine->setContext(view.get());
  document->addJob(engine);
  const int before = idles;
  // Moved by 25, the rectangle would span 32 to 38, outside the layer of 30. A job that read it
  // late would copy nothing, and one that read the emptied list would copy the whole layer.
  shown->setTransform(HVAffineTransform::translationTransform(25.0, 25.0));
  view->active.clear();
  gated->allow();
  ASSERT_TRUE(MainLoop::waitUntil([&] { return idles > before; }));
  auto copy = pasted();
  ASSERT_TRUE(copy);
  // Half extents 3 and 2 give 6 by 4, the rectangle as it stood when the job was added.
  EXPECT_EQ(copy->pixelsWide(), 6);
  EXPECT_EQ(copy->pixelsHigh(), 4);
}

TEST_F(CopyEngineTest, ASelectionThatCoversNothing) {
  auto layer = addLayer(patternBitmap(kLayouts[0], 20, 10));
  // Wholly outside the layer: no copy, the pasteboard keeps what it had.
  select(selfix::rectangle({60.0, 40.0}, 4.0, 4.0));
  runCopy();
  EXPECT_TRUE(pasteboardUnchanged());

  // Inside the layer but every weight 0: one transparent pixel, the last of the bounds.
  clearSelections();
  // The same rectangle is added and then subtracted: the bounds stay at columns 5 to 10 and rows 3
  // to 6 while each weight falls to 0. The pixel kept is therefore 10,6.
  auto cut = selfix::rectangle({8.0, 5.0}, 3.0, 2.0);
  cut->setMarqueeType(Marquee::kSubtract);
  select(selfix::rectangle({8.0, 5.0}, 3.0, 2.0));
  select(cut);
  runCopy();
  auto copy = pasted();
  ASSERT_TRUE(copy);
  EXPECT_EQ(copy->pixelsWide(), 1);
  EXPECT_EQ(copy->pixelsHigh(), 1);
  RGBAPixel p;
  copy->getRGBAPixel(&p, 0, 0, 1);
  EXPECT_EQ(p.a, 0);
}

TEST_F(CopyEngineTest, KeepsResolutionAndTakesLosslessCompressionForJPEG) {
  const struct {
    int compression;
    int expected;
  } cases[] = {{NSTIFFCompressionJPEG, NSTIFFCompressionLZW},
               {NSTIFFCompressionPackBits, NSTIFFCompressionPackBits},
               {NSTIFFCompressionNone, NSTIFFCompressionNone}};
  for (const auto& c : cases) {
    auto bitmap = patternBitmap(kLayouts[1], 16, 16);
    // The JPEG case expects LZW, while the two lossless settings must come through as they are.
    bitmap->setCompression(c.compression, 10.0f);
    bitmap->setDpi(144.0);
    auto layer = addLayer(bitmap);
    runCopy();
    auto copy = pasted();
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->compression(), c.expected) << c.compression;
    EXPECT_DOUBLE_EQ(copy->dpi(), 144.0);
    document->removeLayer(layer);
  }
}

TEST_F(CopyEngineTest, LeavesTheDocumentAsItWasAndRecordsNoUndo) {
  auto layer = addLayer(patternBitmap(kLayouts[3], 20, 12));
  select(selfix::ellipse({10.0, 6.0}, 6.0, 4.0));
  // Drawn anew rather than taken from the layer, so it can't change along with it.
  auto reference = patternBitmap(kLayouts[3], 20, 12);
  const int layers = int(document->pureLayerSet().size());
  const int marquees = int(document->marqueeList().size());
  runCopy();
  ASSERT_TRUE(pasted());
  EXPECT_TRUE(samePixels(*layer->bitmap(), *reference));
  EXPECT_FALSE(document->canUndo());
  EXPECT_EQ(int(document->pureLayerSet().size()), layers);
  EXPECT_EQ(int(document->marqueeList().size()), marquees);
  // Every finished job marks its document edited, copying included.
  EXPECT_TRUE(document->isEdited());
}

// What Cut leaves of the layer: alpha down to what the coverage leaves, or,
// without alpha, each colour byte moved towards the paper by the coverage.
std::shared_ptr<OBitmap> expectedAfterCut(OBitmap& source, const Layout& l, const std::vector<int>& weights,
                                          const Color& paper) {
  const int w = source.pixelsWide(), h = source.pixelsHigh();
  auto e = std::make_shared<OBitmap>(source);  // uncovered pixels stay exactly as they are
  RGBAPixel paperRGBA;
  CMYKAPixel paperCMYKA;
  HVRGBAPixelFromColor(paper, &paperRGBA);
  HVCMYKAPixelFromColor(paper, &paperCMYKA);
  // A straight blend by c/255, rounded to nearest: from 100 towards 200 at coverage 128 is 150.2,
  // stored as 150. Coverage 255 gives exactly the paper.
  auto towards = [](uint8_t v, uint8_t p, int c) { return uint8_t(std::lround(v + (p - v) * c / 255.0)); };
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const int c = weights[size_t(y) * w + x];
      if (!c) continue;
      // The most alpha a pixel may keep. Coverage 200 leaves 55, so alpha 255 drops to 55 while
      // alpha 40 stays 40.
      const uint8_t left = uint8_t(255 - c);
      if (isCMYK(l)) {
        CMYKAPixel p;
        source.getCMYKAPixel(&p, x, y, 1);
        const CMYKAPixel q = p;
        if (l.alpha) p.a = std::min(p.a, left);
        else
          p = {towards(p.c, paperCMYKA.c, c), towards(p.m, paperCMYKA.m, c), towards(p.y, paperCMYKA.y, c),
               towards(p.k, paperCMYKA.k, c), p.a};
        // A pixel that keeps its value is not written (writing rounds deep and alpha-weighted pixels).
        if (std::memcmp(&p, &q, sizeof p)) e->putCMYKAPixel(&p, x, y, 1);
      } else {
        RGBAPixel p;
        source.getRGBAPixel(&p, x, y, 1);
        const RGBAPixel q = p;
        if (l.alpha) p.a = std::min(p.a, left);
        else p = {towards(p.r, paperRGBA.r, c), towards(p.g, paperRGBA.g, c), towards(p.b, paperRGBA.b, c), p.a};
        if (std::memcmp(&p, &q, sizeof p)) e->putRGBAPixel(&p, x, y, 1);
      }
    }
  return e;
}

TEST_F(CopyEngineTest, CutCopiesAndThenClearsWhatItCopiedAsOneClearStep) {
  const Color paper = Color::calibratedRGB(1.0f, 0.5f, 0.0f, 1.0f);
  const Selection selections[] = {
      {"rectangle", [] { return std::vector<std::shared_ptr<Marquee>>{selfix::rectangle({12.0, 9.0}, 7.0, 5.0)}; }},
      {"soft ellipse",
       [] {
         auto m = selfix::ellipse({24.0, 12.0}, 10.0, 7.0);
         m->setSmoothstep(4.0);
         return std::vector<std::shared_ptr<Marquee>>{m};
       }},
  };
  for (const Layout& l : kLayouts) {
    for (const Selection& s : selections) {
      SCOPED_TRACE(std::string(l.name) + " / " + s.name);
      auto layer = addLayer(patternBitmap(l, 40, 24));
      // The layer is changed by the cut, so the expected copy, the expected remainder and the undo
      // check all start from this second bitmap.
      auto original = patternBitmap(l, 40, 24);
      clearSelections();
      for (const auto& m : s.make()) select(m);
      Rect bounds;
      const auto weights = weightsOver(*layer, &bounds);
      const Expected copied = expectedCopy(*original, l, weights, bounds);
      const auto cleared = expectedAfterCut(*original, l, weights, paper);
      // Counted after the layer and the selections are in place, so the one extra level belongs to
      // the cut alone.
      const size_t levels = document->undoHistory().undoLevels().size();
      const int before = idles;
      ASSERT_TRUE(CopyEngine::cutSelectionInContext(*view, paper));
      ASSERT_TRUE(MainLoop::waitUntil([&] { return idles > before; }));
      auto copy = pasted();
      ASSERT_TRUE(copy);
      EXPECT_TRUE(samePixels(*copy, *copied.pixels)) << "the copy is Copy's";
      EXPECT_TRUE(samePixels(*layer->bitmap(), *cleared)) << "the copied pixels are cleared";
      ASSERT_EQ(document->undoHistory().undoLevels().size(), levels + 1) << "one undo step";
      EXPECT_EQ(document->undoHistory().undoLevels().back()->title(), "Clear");
      document->undo();
      EXPECT_TRUE(samePixels(*layer->bitmap(), *original)) << "undo puts back every pixel";
      document->redo();
      EXPECT_TRUE(samePixels(*layer->bitmap(), *cleared));
      clearSelections();
      document->removeLayer(layer);
    }
  }
  // A busy document refuses the command; nothing is cleared.
  addLayer(patternBitmap(kLayouts[0], 6, 4));
  select(selfix::rectangle({3.0, 2.0}, 2.0, 2.0));
  auto painter = std::make_shared<RecordingEngine>(recorder, "paint", 1, true);
  document->addJob(painter);
  ASSERT_TRUE(recorder.waitFor("paint start"));
  EXPECT_FALSE(CopyEngine::cutSelectionInContext(*view, paper));
  const int before = idles;
  painter->allow();
  ASSERT_TRUE(MainLoop::waitUntil([&] { return idles > before; }));
  ASSERT_FALSE(document->undoHistory().undoLevels().empty());
  // The last level is looked at only after the list is known not to be empty. Had the refused cut
  // still run after the painter, its title would be on top.
  EXPECT_NE(document->undoHistory().undoLevels().back()->title(), "Clear");
}

TEST_F(CopyEngineTest, WaitsForTheEarlierJobOfItsDocument) {
  auto layer = addLayer(patternBitmap(kLayouts[0], 6, 4));
  auto painter = std::make_shared<RecordingEngine>(recorder, "paint", 4, true);
  painter->setContext(view.get());
  document->addJob(painter);
  ASSERT_TRUE(recorder.waitFor("paint start"));
  // A busy document refuses the command.
  EXPECT_FALSE(CopyEngine::copySelectionInContext(*view));
  // A copy job given to it waits for the painting to end.
  auto engine = std::make_shared<CopyEngine>();
  engine->setContext(view.get());
  document->addJob(engine);
  const int before = idles;
  painter->allow(4);
  ASSERT_TRUE(MainLoop::waitUntil([&] { return idles > before; }));
  EXPECT_EQ(idles, before + 1);  // both jobs in one busy stretch
  auto copy = pasted();
  ASSERT_TRUE(copy);
  for (int y = 0; y < 4; ++y) {
    RGBAPixel p;
    copy->getRGBAPixel(&p, 3, y, 1);
    // The pattern's red in column 3 is only 21 to 24, so 200 shows that the copy read the layer
    // after the painter had written its row.
    EXPECT_EQ(p.r, 200);
    EXPECT_EQ(p.g, y);
    EXPECT_EQ(p.a, 255);
  }
}

TEST_F(CopyEngineTest, AStoppedCopyLeavesThePasteboardAndTheDocumentAsTheyWere) {
  auto gate = std::make_shared<Gate>();
  gate->recorder = &recorder;
  gate->row = 3;
  addLayer(patternBitmap(kLayouts[0], 10, 8));
  select(std::make_shared<GateMarquee>(gate));
  // Setting up the layer and selection may mark the document edited; clearing that lets the check
  // below speak for the stopped job alone.
  document->clearEdited();
  const int before = idles;
  ASSERT_TRUE(CopyEngine::copySelectionInContext(*view));
  ASSERT_TRUE(recorder.waitFor("gate reached"));  // rows 0 to 2 are copied
  // The stop must come before the release, or the worker could run through the remaining rows and
  // write the pasteboard first.
  document->stopAllJobs();
  gate->release();
  ASSERT_TRUE(MainLoop::waitUntil([&] { return idles > before; }));
  EXPECT_TRUE(pasteboardUnchanged());
  EXPECT_FALSE(document->isEdited());
  EXPECT_FALSE(document->canUndo());

  // The same selection run to its end does reach the pasteboard.
  runCopy();
  auto copy = pasted();
  ASSERT_TRUE(copy);
  EXPECT_EQ(copy->pixelsWide(), 10);
  EXPECT_EQ(copy->pixelsHigh(), 8);
}

TEST_F(CopyEngineTest, AnEngineEndedOffTheMainThreadHandsThePasteboardToIt) {
  // Engines run outside the scheduler get their hooks on the calling thread.
  addLayer(patternBitmap(kLayouts[0], 8, 8));
  select(selfix::ellipse({4.0, 4.0}, 3.0, 3.0));
  CopyEngine engine;
  // No document adds this engine as a job, so the test sets the document itself and calls the
  // hooks in the scheduler's order.
  engine.setDocument(document.get());
  engine.setContext(view.get());
  engine.preLaunchMainThread();
  std::thread other([&] {
    engine.preLaunchExecThread();
    engine.runEngine();
    engine.postEndExecThread();
    engine.postEndMainThread();
    MainThreadChannel::shared().perform([] { MainLoop::poke(); });  // runs after the handed-over write
  });
  // The engine lives on this stack and the thread uses it by reference, so the join must come
  // before any later return.
  other.join();
  // The main loop hasn't run since the thread began, so a write handed to it is still waiting. A
  // change here would mean the other thread wrote the pasteboard itself.
  EXPECT_TRUE(pasteboardUnchanged());
  ASSERT_TRUE(MainLoop::waitUntil([] { return Pasteboard::generalPasteboard().hasType(NSTIFFPboardType); }));
  auto copy = pasted();
  ASSERT_TRUE(copy);
  EXPECT_EQ(copy->pixelsWide(), 6);
}

}  // namespace
