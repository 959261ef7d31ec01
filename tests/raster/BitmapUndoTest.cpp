// Copy-on-write undo of bitmap operations: the tile grid, saving on first
// change, reads of the state from before the operation, and exact undo and
// redo for every layout.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <random>
#include <thread>

#include "RasterFixtures.h"
#include "raster/BitmapUndoEntry.h"
#include "raster/OBitmap.h"
#include "raster/UndoHistory.h"

using namespace rasterfixtures;

namespace {

const Layout& rgba() { return layouts()[0]; }
const Layout& cmyka() { return layouts()[1]; }

RGBAPixel rgb(uint8_t r, uint8_t g, uint8_t b) { return RGBAPixel{r, g, b, 255}; }
bool same(const RGBAPixel& a, const RGBAPixel& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

struct GridCase {
  int width, height, bps, spp;
  bool alpha;
  const std::string* space;
  int tileWidth, tileHeight, tilesWide, tilesHigh;
};

TEST(BitmapUndoEntry, GridFollowsTheBitmapSizeAndDepth) {
  const std::vector<GridCase> cases = {
      {1000, 800, 8, 4, true, &NSDeviceRGBColorSpace, 32, 25, 32, 32},
      {100, 50, 8, 4, true, &NSDeviceRGBColorSpace, 32, 16, 4, 4},
      {40, 10, 1, 1, false, &NSDeviceWhiteColorSpace, 32, 16, 2, 1},
      {100, 20, 8, 3, false, &NSDeviceRGBColorSpace, 32, 16, 4, 2},
      {1100, 20, 8, 3, false, &NSDeviceRGBColorSpace, 36, 16, 31, 2},
      {4000, 4000, 8, 4, true, &NSDeviceRGBColorSpace, 125, 125, 32, 32},
  };
  for (const GridCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << " x " << c.height << ", " << c.bps * c.spp << " bits");
    auto b = HVBitmap::initWithBitmapDataPlanes<OBitmap>(nullptr, c.width, c.height, c.bps, c.spp, c.alpha, false,
                                                         *c.space);
    ASSERT_TRUE(b);
    BitmapUndoEntry e(b);
    EXPECT_EQ(e.tileWidth(), c.tileWidth);
    EXPECT_EQ(e.tileHeight(), c.tileHeight);
    EXPECT_EQ(e.tilesWide(), c.tilesWide);
    EXPECT_EQ(e.tilesHigh(), c.tilesHigh);
    EXPECT_EQ(e.size(), 4 * c.tilesWide * c.tilesHigh);
    EXPECT_EQ(e.shardCount(), 0);
    EXPECT_EQ(e.title(), "BitmapUndoEntry");
  }
}

TEST(BitmapUndoEntry, EdgeTilesAreClippedToTheBitmap) {
  auto b = makeBitmap<OBitmap>(rgba(), 100, 50);
  BitmapUndoEntry e(b);
  e.createShardRow(99, 49, 1);  // the top-right pixel: tile column 3, row 3
  ASSERT_EQ(e.shardCount(), 1);
  const BitmapShard* s = e.shardAt(3 * 4 + 3);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->xOffset(), 96);
  EXPECT_EQ(s->yOffset(), 48);
  EXPECT_EQ(s->pixelsWide(), 4);
  EXPECT_EQ(s->pixelsHigh(), 2);
  EXPECT_EQ(e.size(), 4 * 16 + 4 * 4 * 2);
}

TEST(BitmapUndoEntry, RectanglesReachingPastTheBitmapSaveOnlyTilesInside) {
  // Whole tiles only, so a row or column one past the bitmap would fall into
  // a tile of its own (or the next row's first tile).
  auto b = makeBitmap<OBitmap>(rgba(), 128, 64);
  {
    BitmapUndoEntry probe(b);
    ASSERT_EQ(128 % probe.tileWidth(), 0);
    ASSERT_EQ(64 % probe.tileHeight(), 0);
  }
  const struct {
    const char* what;
    int x, y, width, height;
    int shards;  // -1: every tile
  } cases[] = {
      {"last column and one past", 127, 0, 2, 1, 1},
      {"last row and one past", 0, 63, 1, 2, 1},
      {"the corner and one past both ways", 127, 63, 2, 2, 1},
      {"only the column past", 128, 0, 1, 1, 0},
      {"only the row past", 0, 64, 1, 1, 0},
      {"one before the first column", -1, 0, 2, 1, 1},
      {"whole bitmap and one more all round", -1, -1, 130, 66, -1},
  };
  for (const auto& c : cases) {
    b->beginOperation();
    b->createUndoRect(c.x, c.y, c.width, c.height);
    auto e = b->endOperation();
    ASSERT_TRUE(e) << c.what;
    const int cells = e->tilesWide() * e->tilesHigh();
    EXPECT_EQ(e->shardCount(), c.shards < 0 ? cells : c.shards) << c.what;
    for (int i = 0; i < cells; ++i)
      if (const BitmapShard* s = e->shardAt(i)) {
        EXPECT_LE(s->xOffset() + s->pixelsWide(), 128) << c.what;
        EXPECT_LE(s->yOffset() + s->pixelsHigh(), 64) << c.what;
      }
  }
}

TEST(BitmapUndoEntry, EveryLayoutUndoesAndRedoesExactly) {
  std::mt19937 rng(7);
  for (const Layout& l : layouts()) {
    SCOPED_TRACE(l.name);
    auto b = makeBitmap<OBitmap>(l, 150, 70);
    ASSERT_TRUE(b);
    testsupport::fillRandomBytes(*b, rng);
    const std::vector<uint8_t> before = rawBytes(*b);
    const std::vector<uint8_t> beforePixels = readAll(*b);

    b->beginOperation();
    paintRandomRuns(*b, rng, 120);
    // While the operation is open, reads answer the pixels from before it.
    EXPECT_EQ(readAll(*b), beforePixels);
    std::shared_ptr<BitmapUndoEntry> e = b->endOperation();
    ASSERT_TRUE(e);
    EXPECT_TRUE(e->handlesBitmap(b.get()));
    const std::vector<uint8_t> after = rawBytes(*b);
    ASSERT_NE(after, before);

    for (int round = 0; round < 2; ++round) {
      e->performUndo();
      EXPECT_EQ(rawBytes(*b), before);
      e->performRedo();
      EXPECT_EQ(rawBytes(*b), after);
    }
    // Undo after redo: the old pixels in the bitmap, the new ones in the
    // tiles. Reading the tiles over the current bitmap gives the new image.
    const std::vector<uint8_t> afterPixels = readAll(*b);
    e->performUndo();
    EXPECT_EQ(rawBytes(*b), before);
    EXPECT_EQ(readThrough(*e, *b), afterPixels);
  }
}

TEST(BitmapUndoEntry, SizeGrowsWithTheTilesTouched) {
  auto b = makeBitmap<OBitmap>(rgba(), 100, 50);
  b->beginOperation();
  const RGBAPixel red = rgb(255, 0, 0);
  b->putRGBAPixel(&red, 5, 5, 1);
  b->putRGBAPixel(&red, 6, 5, 1);  // same tile
  const RGBAPixel green = rgb(0, 255, 0);
  b->putRGBAPixel(&green, 5, 5, 1);  // same pixel again
  auto e = b->endOperation();
  ASSERT_TRUE(e);
  EXPECT_EQ(e->shardCount(), 1);
  EXPECT_EQ(e->size(), 4 * 16 + 32 * 16 * 4);
  // The tile keeps the pixel from before the first change.
  RGBAPixel p{1, 2, 3, 4};
  e->getRGBAPixel(&p, 5, 5, 1);
  EXPECT_TRUE(same(p, RGBAPixel{0, 0, 0, 0}));
}

TEST(BitmapUndoEntry, WritingWhatIsStoredSavesNothing) {
  std::mt19937 rng(3);
  auto b = makeBitmap<OBitmap>(rgba(), 120, 40);
  testsupport::fillRandomBytes(*b, rng);
  std::vector<RGBAPixel> row(120);
  b->getRGBAPixel(row.data(), 0, 7, 120);
  const std::vector<uint8_t> before = rawBytes(*b);
  b->beginOperation();
  b->putRGBAPixel(row.data(), 0, 7, 120);
  auto e = b->endOperation();
  EXPECT_EQ(e->shardCount(), 0);
  EXPECT_EQ(rawBytes(*b), before);
}

TEST(BitmapUndoEntry, ChangedStretchesAcrossChunkEndsSaveOnlyTheirTiles) {
  auto b = makeBitmap<OBitmap>(rgba(), 600, 20);  // tiles of 32 x 16
  std::vector<RGBAPixel> row(600, RGBAPixel{0, 0, 0, 0});
  for (int x = 250; x <= 260; ++x) row[x] = rgb(9, 9, 9);  // crosses the first chunk end (256)
  for (int x = 511; x <= 512; ++x) row[x] = rgb(9, 9, 9);  // crosses the second (512)
  row[599] = rgb(9, 9, 9);                                  // the last pixel of the short chunk
  b->beginOperation();
  b->putRGBAPixel(row.data(), 0, 3, 600);
  auto e = b->endOperation();
  std::vector<int> saved;
  for (int c = 0; c < e->tilesWide() * e->tilesHigh(); ++c)
    if (e->shardAt(c)) saved.push_back(c);
  EXPECT_EQ(saved, (std::vector<int>{7, 8, 15, 16, 18}));
  std::vector<RGBAPixel> back(600);
  b->getRGBAPixel(back.data(), 0, 3, 600);
  EXPECT_EQ(std::memcmp(back.data(), row.data(), 600 * sizeof(RGBAPixel)), 0);
}

TEST(BitmapUndoEntry, ReadingARunFillsOnlyTheSavedPieces) {
  auto b = makeBitmap<OBitmap>(rgba(), 96, 16);  // three tiles in one row
  BitmapUndoEntry e(b);
  e.createShardRow(40, 0, 1);  // saves the middle tile, still all zeros
  std::vector<RGBAPixel> buf(96, rgb(7, 7, 7));
  e.getRGBAPixel(buf.data(), 0, 0, 96);
  for (int x = 0; x < 96; ++x) {
    const bool middle = x >= 32 && x < 64;
    EXPECT_TRUE(same(buf[x], middle ? RGBAPixel{0, 0, 0, 0} : rgb(7, 7, 7))) << "x " << x;
  }
  EXPECT_TRUE(e.hasShardRow(32, 0, 32));
  EXPECT_FALSE(e.hasShardRow(30, 0, 4));
}

TEST(BitmapUndoEntry, ReadsDuringAnOperationMixSavedAndUnsavedTiles) {
  auto b = makeBitmap<OBitmap>(rgba(), 64, 16);  // two tiles
  b->beginOperation();
  const RGBAPixel red = rgb(255, 0, 0);
  b->putRGBAPixel(&red, 3, 2, 1);  // saves tile 0
  // Code that writes into the planes directly without saving: tile 1 is not
  // saved, so reads show its new bytes.
  const int row = 16 - 1 - 2;
  uint8_t* px = b->planes()[0] + row * b->bytesPerRow() + 40 * 4;
  px[0] = px[3] = 255;
  RGBAPixel a, c;
  b->getRGBAPixel(&a, 3, 2, 1);
  b->getRGBAPixel(&c, 40, 2, 1);
  EXPECT_TRUE(same(a, RGBAPixel{0, 0, 0, 0}));
  EXPECT_TRUE(same(c, RGBAPixel{255, 0, 0, 255}));
  b->endOperation();
  RGBAPixel now;
  b->getRGBAPixel(&now, 3, 2, 1);
  EXPECT_TRUE(same(now, red));
}

TEST(BitmapUndoEntry, DirectWritesUndoAfterCreateUndoRect) {
  std::mt19937 rng(11);
  auto b = makeBitmap<OBitmap>(cmyka(), 90, 50);
  testsupport::fillRandomBytes(*b, rng);
  const std::vector<uint8_t> before = rawBytes(*b);
  b->createUndoRect(0, 0, 90, 50);  // no operation: nothing happens
  b->beginOperation();
  b->createUndoRect(10, 20, 30, 5);
  for (int y = 20; y < 25; ++y)
    std::memset(b->planes()[0] + (50 - 1 - y) * b->bytesPerRow() + 10 * 5, 0xAB, 30 * 5);
  b->createUndoAt(85, 49, 5);
  std::memset(b->planes()[0] + 85 * 5, 0xCD, 5 * 5);
  auto e = b->endOperation();
  ASSERT_TRUE(e);
  e->performUndo();
  EXPECT_EQ(rawBytes(*b), before);
}

TEST(BitmapUndoEntry, EndWithoutAnOperationAnswersNothing) {
  auto b = makeBitmap<OBitmap>(rgba(), 10, 10);
  EXPECT_FALSE(b->endOperation());
  b->beginOperation();
  EXPECT_TRUE(b->endOperation());
  EXPECT_FALSE(b->endOperation());
}

TEST(BitmapUndoEntry, HistoryCountsTheEntrySize) {
  auto b = makeBitmap<OBitmap>(rgba(), 100, 50);
  b->beginOperation();
  const RGBAPixel red = rgb(255, 0, 0);
  b->putRGBAPixel(&red, 0, 0, 1);
  auto e = b->endOperation();
  e->setTitle("Paint");
  EXPECT_EQ(e->title(), "Paint");
  UndoHistory h;
  h.addUndoEntry(e);
  ASSERT_EQ(h.undoLevels().size(), 1u);
  EXPECT_EQ(h.undoLevels()[0]->size(), 4 * 16 + 32 * 16 * 4);
  h.performUndo();
  RGBAPixel p;
  b->getRGBAPixel(&p, 0, 0, 1);
  EXPECT_TRUE(same(p, RGBAPixel{0, 0, 0, 0}));
  h.performRedo();
  b->getRGBAPixel(&p, 0, 0, 1);
  EXPECT_TRUE(same(p, red));
}

// A worker writes rows under the open operation while another thread keeps
// reading them, as the display does; afterwards undo is still exact.
TEST(BitmapUndoEntry, WorkerWritesWhileAnotherThreadReads) {
  std::mt19937 rng(5);
  auto b = makeBitmap<OBitmap>(rgba(), 400, 300);
  testsupport::fillRandomBytes(*b, rng);
  const std::vector<uint8_t> before = rawBytes(*b);
  b->beginOperation();
  std::atomic<bool> done{false};
  std::thread worker([&] {
    std::mt19937 wrng(9);
    paintRandomRuns(*b, wrng, 3000);
    done.store(true);
  });
  std::vector<RGBAPixel> row(400);
  int reads = 0;
  while (!done.load() || reads == 0) {
    b->getRGBAPixel(row.data(), 0, reads % 300, 400);
    ++reads;
  }
  worker.join();
  auto e = b->endOperation();
  e->performUndo();
  EXPECT_EQ(rawBytes(*b), before);
}

}  // namespace
