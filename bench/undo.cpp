// Undo memory and time of a small edit on a large bitmap: changing a 64 x 64
// patch of a 4000 x 4000 RGBA bitmap saves only the tiles under it.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "platform/Color.h"
#include "raster/BitmapUndoEntry.h"
#include "raster/OBitmap.h"

namespace {

constexpr int kSide = 4000;
constexpr int kPatch = 64;

std::shared_ptr<OBitmap> bigBitmap() {
  static std::shared_ptr<OBitmap> b =
      HVBitmap::initWithBitmapDataPlanes<OBitmap>(nullptr, kSide, kSide, 8, 4, true, false, NSDeviceRGBColorSpace);
  return b;
}

// A different colour at every call, so every patch changes its pixels.
RGBAPixel nextColour() {
  static uint8_t shade = 0;
  ++shade;
  return RGBAPixel{shade, static_cast<uint8_t>(255 - shade), 128, 255};
}

// Opens an operation, writes the patch at (x0, y0), closes it. The entries
// are kept as a history of 20 levels keeps them.
void patchOperation(benchmark::State& state, int x0, int y0) {
  std::shared_ptr<OBitmap> b = bigBitmap();
  std::vector<RGBAPixel> row(kPatch);
  std::vector<std::shared_ptr<BitmapUndoEntry>> kept(20);
  size_t next = 0;
  int64_t entryBytes = 0, tiles = 0;
  for (auto _ : state) {
    const RGBAPixel colour = nextColour();
    for (RGBAPixel& p : row) p = colour;
    b->beginOperation();
    for (int y = y0; y < y0 + kPatch; ++y) b->putRGBAPixel(row.data(), x0, y, kPatch);
    std::shared_ptr<BitmapUndoEntry> e = b->endOperation();
    entryBytes = e->size();
    tiles = e->shardCount();
    kept[next++ % kept.size()] = std::move(e);
  }
  state.counters["entry_bytes"] = static_cast<double>(entryBytes);
  state.counters["tiles"] = static_cast<double>(tiles);
  state.counters["bitmap_bytes"] = static_cast<double>(b->bytesPerRow()) * b->pixelsHigh();
}

// Inside one tile (tiles are 125 x 125 here), and across four.
void BM_PatchOneTile(benchmark::State& state) { patchOperation(state, 1000, 1000); }
void BM_PatchFourTiles(benchmark::State& state) { patchOperation(state, 1980, 1980); }

// Undo and redo of the four-tile entry: byte exchanges only.
void BM_UndoRedoFourTiles(benchmark::State& state) {
  std::shared_ptr<OBitmap> b = bigBitmap();
  std::vector<RGBAPixel> row(kPatch, nextColour());
  b->beginOperation();
  for (int y = 1980; y < 1980 + kPatch; ++y) b->putRGBAPixel(row.data(), 1980, y, kPatch);
  std::shared_ptr<BitmapUndoEntry> e = b->endOperation();
  for (auto _ : state) {
    e->performUndo();
    e->performRedo();
  }
  state.counters["entry_bytes"] = static_cast<double>(e->size());
}

}  // namespace

BENCHMARK(BM_PatchOneTile)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PatchFourTiles)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_UndoRedoFourTiles)->Unit(benchmark::kMicrosecond);
