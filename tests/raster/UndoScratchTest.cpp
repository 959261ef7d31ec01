// Big undo records keep their tiles in a scratch file: an operation in place
// whose finished rows spill gives the bytes, sizes, undo and redo of one kept
// in memory (archived too), for every layout and over many records; a scratch file that
// cannot be made or that fills up keeps the tiles in memory; the file never
// has a name and goes with its record.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "RasterFixtures.h"
#include "kit/ScratchFile.h"
#include "platform/Archiver.h"
#include "raster/BitmapShard.h"
#include "raster/BitmapUndoEntry.h"
#include "raster/OBitmap.h"

using namespace rasterfixtures;

namespace {

// An operation the way the action engine runs one in place: rows upwards,
// each from the rows beside it as they were before (read through the saved
// tiles), then the rows below the window handed back.
std::shared_ptr<BitmapUndoEntry> blurUpwards(OBitmap& b, int seed) {
  const int w = b.width(), h = b.height();
  const size_t px = b.isCMYKA() ? 5 : 4;
  std::vector<uint8_t> below(px * w), mid(px * w), above(px * w), out(px * w);
  auto read = [&](std::vector<uint8_t>& row, int y) {
    y = std::clamp(y, 0, h - 1);
    if (b.isCMYKA())
      b.getCMYKAPixel(reinterpret_cast<CMYKAPixel*>(row.data()), 0, y, w);
    else
      b.getRGBAPixel(reinterpret_cast<RGBAPixel*>(row.data()), 0, y, w);
  };
  b.beginOperation();
  for (int y = 0; y < h; ++y) {
    read(below, y - 1);
    read(mid, y);
    read(above, y + 1);
    for (size_t i = 0; i < out.size(); ++i)
      out[i] = static_cast<uint8_t>(((below[i] + 2 * mid[i] + above[i]) / 4) ^ (seed + i % 7));
    if (b.isCMYKA())
      b.putCMYKAPixel(reinterpret_cast<const CMYKAPixel*>(out.data()), 0, y, w);
    else
      b.putRGBAPixel(reinterpret_cast<const RGBAPixel*>(out.data()), 0, y, w);
    b.finishRowsBelow(y);  // the next row reads from y on
  }
  b.finishRowsBelow(INT_MAX);
  return b.endOperation();
}

int64_t tileBytes(const BitmapUndoEntry& e) { return e.size() - 4LL * e.tilesWide() * e.tilesHigh(); }

// Descriptors of this process open on files in the scratch folder.
int scratchDescriptors() {
  int n = 0;
  const std::string folder = ScratchFile::folder();
  for (const auto& fd : std::filesystem::directory_iterator("/proc/self/fd")) {
    std::error_code ec;
    const std::string target = std::filesystem::read_symlink(fd.path(), ec).string();
    if (!ec && target.rfind(folder + "/", 0) == 0) ++n;
  }
  return n;
}

class UndoScratch : public ::testing::Test {
 protected:
  void SetUp() override {
    threshold_ = BitmapUndoEntry::spillThreshold();
    BitmapUndoEntry::setSpillThreshold(0);
    const char* cache = std::getenv("XDG_CACHE_HOME");
    cache_ = cache ? cache : "";
    getrlimit(RLIMIT_FSIZE, &fileLimit_);
    fileSignal_ = signal(SIGXFSZ, SIG_IGN);  // a write past the limit fails instead of killing
  }
  void TearDown() override {
    BitmapUndoEntry::setSpillThreshold(threshold_);
    setenv("XDG_CACHE_HOME", cache_.c_str(), 1);
    setrlimit(RLIMIT_FSIZE, &fileLimit_);
    signal(SIGXFSZ, fileSignal_);
  }
  void limitFileSize(rlim_t bytes) {
    rlimit limit = fileLimit_;
    limit.rlim_cur = bytes;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
  }
  // Undo and redo twice, each time the bytes of the state it should give.
  static void stepsBetween(BitmapUndoEntry& e, OBitmap& b, const std::vector<uint8_t>& before,
                           const std::vector<uint8_t>& after) {
    for (int round = 0; round < 2; ++round) {
      e.performUndo();
      EXPECT_EQ(rawBytes(b), before);
      e.performRedo();
      EXPECT_EQ(rawBytes(b), after);
    }
  }

  int64_t threshold_ = 0;
  std::string cache_;
  rlimit fileLimit_{};
  sighandler_t fileSignal_ = SIG_DFL;
};

TEST_F(UndoScratch, SpilledRecordsGiveTheBytesOfRecordsKeptInMemory) {
  std::mt19937 rng(50);
  for (const Layout& l : layouts()) {
    SCOPED_TRACE(l.name);
    auto spilled = testsupport::makeRandomBitmap<OBitmap>(l, 150, 90, rng);
    ASSERT_TRUE(spilled);
    auto kept = std::make_shared<OBitmap>(*spilled);
    const std::vector<uint8_t> before = rawBytes(*spilled);

    BitmapUndoEntry::setSpillThreshold(INT64_MAX);
    const auto inMemory = blurUpwards(*kept, 3);
    BitmapUndoEntry::setSpillThreshold(0);
    const int64_t reads = BitmapShard::scratchReads();
    const auto onDisk = blurUpwards(*spilled, 3);
    // The rows spilled were never read again while the operation ran.
    EXPECT_EQ(BitmapShard::scratchReads(), reads);
    ASSERT_TRUE(inMemory && onDisk);

    const std::vector<uint8_t> after = rawBytes(*kept);
    ASSERT_NE(after, before);
    EXPECT_EQ(rawBytes(*spilled), after);
    EXPECT_EQ(inMemory->scratchBytes(), 0);
    EXPECT_EQ(onDisk->scratchBytes(), tileBytes(*onDisk));
    EXPECT_GT(onDisk->scratchBytes(), 0);
    // The size counts the saved bytes wherever they are.
    EXPECT_EQ(onDisk->size(), inMemory->size());
    EXPECT_EQ(onDisk->shardCount(), inMemory->shardCount());

    // Archived (a document saved with its undo) as if kept in memory.
    EXPECT_EQ(Archiver::archivedDataWithRootObject(onDisk), Archiver::archivedDataWithRootObject(inMemory));

    stepsBetween(*onDisk, *spilled, before, after);
    EXPECT_EQ(onDisk->scratchBytes(), tileBytes(*onDisk));
    // The undo brush's reads of the record: the pixels from before.
    const std::vector<uint8_t> fromFile = readThrough(*onDisk, *spilled), fromMemory = readThrough(*inMemory, *kept);
    EXPECT_EQ(fromFile, fromMemory);
  }
}

TEST_F(UndoScratch, ManyRecordsStepBackAndForth) {
  std::mt19937 rng(51);
  auto b = testsupport::makeRandomBitmap<OBitmap>(layouts()[3], 300, 200, rng);
  ASSERT_TRUE(b);
  std::vector<std::vector<uint8_t>> states{rawBytes(*b)};
  std::vector<std::shared_ptr<BitmapUndoEntry>> records;
  for (int k = 0; k < 8; ++k) {
    records.push_back(blurUpwards(*b, k));
    ASSERT_TRUE(records.back());
    EXPECT_EQ(records.back()->scratchBytes(), tileBytes(*records.back()));
    states.push_back(rawBytes(*b));
  }
  for (size_t k = records.size(); k-- > 0;) {
    records[k]->performUndo();
    ASSERT_EQ(rawBytes(*b), states[k]) << "undo to " << k;
  }
  for (size_t k = 0; k < records.size(); ++k) {
    records[k]->performRedo();
    ASSERT_EQ(rawBytes(*b), states[k + 1]) << "redo to " << k + 1;
  }
}

TEST_F(UndoScratch, AFolderThatCannotBeMadeKeepsTheTilesInMemory) {
  // The cache folder would have to be made inside a plain file.
  const std::string blocker = cache_ + "/not-a-folder";
  std::filesystem::create_directories(cache_);
  std::ofstream(blocker) << "x";
  setenv("XDG_CACHE_HOME", blocker.c_str(), 1);
  std::mt19937 rng(52);
  auto b = testsupport::makeRandomBitmap<OBitmap>(layouts()[0], 120, 80, rng);
  ASSERT_TRUE(b);
  const std::vector<uint8_t> before = rawBytes(*b);
  const auto e = blurUpwards(*b, 1);
  ASSERT_TRUE(e);
  EXPECT_EQ(e->scratchBytes(), 0);
  EXPECT_GT(tileBytes(*e), 0);
  stepsBetween(*e, *b, before, rawBytes(*b));
  std::filesystem::remove(blocker);
}

TEST_F(UndoScratch, AFullDiskKeepsTheTilesItCannotTake) {
  std::mt19937 rng(53);
  auto b = testsupport::makeRandomBitmap<OBitmap>(layouts()[3], 320, 160, rng);
  ASSERT_TRUE(b);
  const std::vector<uint8_t> before = rawBytes(*b);
  // Room for a few tiles only.
  BitmapUndoEntry probe(b);
  const int64_t tile = int64_t(probe.tileWidth()) * probe.tileHeight() * 3;
  limitFileSize(static_cast<rlim_t>(5 * tile));
  const auto e = blurUpwards(*b, 2);
  ASSERT_TRUE(e);
  const std::vector<uint8_t> after = rawBytes(*b);
  EXPECT_GT(e->scratchBytes(), 0);
  EXPECT_LT(e->scratchBytes(), tileBytes(*e));
  stepsBetween(*e, *b, before, after);

  // The file takes nothing more: the bytes a swap would write back stay in memory.
  limitFileSize(0);
  e->performUndo();
  EXPECT_EQ(rawBytes(*b), before);
  EXPECT_EQ(e->scratchBytes(), 0);
  e->performRedo();
  EXPECT_EQ(rawBytes(*b), after);
}

TEST_F(UndoScratch, TheFileHasNoNameAndGoesWithItsRecord) {
  std::mt19937 rng(54);
  auto b = testsupport::makeRandomBitmap<OBitmap>(layouts()[0], 200, 100, rng);
  ASSERT_TRUE(b);
  const int open = scratchDescriptors();
  auto e = blurUpwards(*b, 4);
  ASSERT_TRUE(e);
  ASSERT_GT(e->scratchBytes(), 0);
  EXPECT_EQ(scratchDescriptors(), open + 1);
  EXPECT_TRUE(std::filesystem::is_empty(ScratchFile::folder()));
  e.reset();
  EXPECT_EQ(scratchDescriptors(), open);
}

TEST(ScratchFile, WritesReadBackAndFailuresAreAnswered) {
  ScratchFile file;
  const std::string a = "first bytes", b = "second";
  const int64_t at = file.append(a.data(), a.size());
  const int64_t next = file.append(b.data(), b.size());
  ASSERT_EQ(at, 0);
  ASSERT_EQ(next, static_cast<int64_t>(a.size()));
  std::string back(b.size(), '\0');
  ASSERT_TRUE(file.readAt(next, back.data(), back.size()));
  EXPECT_EQ(back, b);
  ASSERT_TRUE(file.writeAt(at, "FIRST", 5));
  back.assign(a.size(), '\0');
  ASSERT_TRUE(file.readAt(at, back.data(), back.size()));
  EXPECT_EQ(back, "FIRST bytes");
  // Past the end nothing is there to read.
  EXPECT_FALSE(file.readAt(file.size(), back.data(), 1));
  // A file that was never made reads and writes nothing.
  ScratchFile none;
  EXPECT_FALSE(none.readAt(0, back.data(), 1));
}

}  // namespace
