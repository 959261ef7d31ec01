// Bitmap undo entries in archives, and the whole-bitmap entry of a layer.
#include <gtest/gtest.h>

#include <random>

#include "RasterFixtures.h"
#include "platform/Archiver.h"
#include "raster/BitmapHolder.h"
#include "raster/BitmapUndoEntry.h"
#include "raster/FullBitmapUndoEntry.h"
#include "raster/OBitmap.h"
#include "raster/UndoHistory.h"

using namespace rasterfixtures;

namespace {

// The least of a layer: a bitmap placed by a transform.
class TestLayer : public Archivable, public BitmapHolder {
 public:
  std::shared_ptr<OBitmap> bitmap() const override { return bitmap_; }
  void assignNewBitmap(std::shared_ptr<OBitmap> bitmap) override { bitmap_ = std::move(bitmap); }
  HVAffineTransform currentTransform() const override { return transform_; }
  void setTransform(const HVAffineTransform& t) override { transform_.setTransform(t); }

  // The order written here, first the bitmap and then the six matrix values, is the format:
  // initWithCoder reads the same sequence, so a change on one side needs the same change on the
  // other.
  void encodeWithCoder(Archiver& coder) const override {
    coder.encodeObject(bitmap_);
    double m[6];
    transform_.getMatrix(m);
    for (double v : m) coder.encodeDouble(v);
  }
  bool initWithCoder(Unarchiver& coder) override {
    bitmap_ = coder.decodeObject<OBitmap>();
    double m[6];
    for (double& v : m) v = coder.decodeDouble();
    transform_.setMatrix(m);
    // Failure is asked for once, after all the reads. A null bitmap also counts as failure, so a
    // layer that was read successfully has pixels to place.
    return !coder.failed() && bitmap_;
  }

 private:
  std::shared_ptr<OBitmap> bitmap_;
  HVAffineTransform transform_;
};

}  // namespace

OV_REGISTER_ARCHIVABLE(TestLayer, 1, BitmapHolder)

namespace {

// An entry of a painted bitmap, the bitmap's bytes before and after.
struct Painted {
  std::shared_ptr<OBitmap> bitmap;
  std::shared_ptr<BitmapUndoEntry> entry;
  std::vector<uint8_t> before, after;
};

// The random bytes go in before beginOperation, so they belong to the old state and not to the
// entry. One generator feeds both the fill and the runs, which makes the result depend on the seed
// alone.
Painted paint(const Layout& l, int w, int h, unsigned seed) {
  std::mt19937 rng(seed);
  Painted p;
  p.bitmap = makeBitmap<OBitmap>(l, w, h);
  testsupport::fillRandomBytes(*p.bitmap, rng);
  p.before = rawBytes(*p.bitmap);
  p.bitmap->beginOperation();
  paintRandomRuns(*p.bitmap, rng, 8);
  p.entry = p.bitmap->endOperation();
  p.after = rawBytes(*p.bitmap);
  return p;
}

TEST(BitmapUndoArchive, EntryRoundTripsWithItsBitmapAndStillUndoes) {
  for (const Layout& l : {layouts()[0], layouts()[1], layouts()[2]}) {
    SCOPED_TRACE(l.name);
    Painted p = paint(l, 70, 40, 21);
    p.entry->setTitle("Blur");
    auto back = Unarchiver::unarchiveObjectWithData<BitmapUndoEntry>(Archiver::archivedDataWithRootObject(p.entry));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->title(), "Blur");
    EXPECT_EQ(back->size(), p.entry->size());
    EXPECT_EQ(back->shardCount(), p.entry->shardCount());
    ASSERT_TRUE(back->bitmap());
    // The archive brings a bitmap of its own. Undoing the copy therefore leaves p.bitmap alone,
    // and both entries have to be undone before their pixels are compared.
    EXPECT_NE(back->bitmap(), p.bitmap);
    EXPECT_EQ(readAll(*back->bitmap()), readAll(*p.bitmap));
    // The copy undoes to the bitmap from before the operation.
    back->performUndo();
    p.entry->performUndo();
    // Only the original is held against the saved bytes. The copy is then compared with the
    // original by pixels, which proves its undo too without asking for equal row padding.
    EXPECT_EQ(rawBytes(*p.bitmap), p.before);
    EXPECT_EQ(readAll(*back->bitmap()), readAll(*p.bitmap));
    back->performRedo();
    p.entry->performRedo();
    EXPECT_EQ(readAll(*back->bitmap()), readAll(*p.bitmap));
  }
}

TEST(BitmapUndoArchive, EntriesOfOneBitmapShareItAfterReading) {
  auto layer = std::make_shared<TestLayer>();
  layer->assignNewBitmap(makeBitmap<OBitmap>(layouts()[0], 50, 30));
  auto history = std::make_shared<UndoHistory>();
  // The value serves as both grey level and column, so the two operations change pixels (10, 3)
  // and (20, 3) and each yields an entry of its own.
  for (uint8_t v : {10, 20}) {
    layer->bitmap()->beginOperation();
    const RGBAPixel px{v, v, v, 255};
    layer->bitmap()->putRGBAPixel(&px, v, 3, 1);
    history->addUndoEntry(layer->bitmap()->endOperation());
  }
  // Archiving with one of the two entries undone shows that the position is kept: the history read
  // back must stand at level 1, not at its end.
  history->performUndo();
  auto back = Unarchiver::unarchiveObjectWithData<UndoHistory>(Archiver::archivedDataWithRootObject(history));
  ASSERT_TRUE(back);
  ASSERT_EQ(back->undoLevels().size(), 2u);
  EXPECT_EQ(back->currentLevel(), 1);
  auto a = std::dynamic_pointer_cast<BitmapUndoEntry>(back->undoLevels()[0]);
  auto b = std::dynamic_pointer_cast<BitmapUndoEntry>(back->undoLevels()[1]);
  ASSERT_TRUE(a && b);
  // Both entries must point at one object. With a bitmap each, undoing one entry would leave the
  // other working on pixels that never saw the change.
  EXPECT_EQ(a->bitmap(), b->bitmap());
  EXPECT_TRUE(b->handlesBitmap(a->bitmap().get()));
  // This takes back the remaining first entry. With both operations undone the bitmap is as it was
  // created, 50 × 30 × 4 = 6000 zero bytes.
  back->performUndo();
  EXPECT_EQ(rawBytes(*a->bitmap()), std::vector<uint8_t>(50 * 30 * 4, 0));
}

TEST(BitmapUndoArchive, TruncatedOrDamagedArchivesAnswerNilOrAWorkingEntry) {
  // Both loops decode once per byte of the archive, so the running time grows with the square of
  // its length.
  Painted p = paint(layouts()[2], 40, 20, 5);  // 1-bit: a small archive
  const std::vector<uint8_t> bytes = Archiver::archivedDataWithRootObject(p.entry);
  for (size_t n = 0; n < bytes.size(); ++n) {
    std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(n));
    EXPECT_FALSE(Unarchiver::unarchiveObjectWithData<BitmapUndoEntry>(cut)) << "truncated to " << n;
  }
  // Every single damaged byte either fails or gives an entry whose tiles fit
  // its bitmap, so undo and redo stay inside it.
  for (size_t i = 0; i < bytes.size(); ++i) {
    std::vector<uint8_t> bad = bytes;
    // XOR with a nonzero value changes the byte whatever it was, so no round tests an undamaged
    // archive.
    bad[i] ^= 0x5A;
    if (auto e = Unarchiver::unarchiveObjectWithData<BitmapUndoEntry>(bad)) {
      e->performUndo();
      e->performRedo();
    }
  }
}

TEST(FullBitmapUndoEntry, UndoAndRedoExchangeBitmapAndMatrix) {
  auto layer = std::make_shared<TestLayer>();
  // The widths differ, 30 against 15, so the two bitmaps can still be told apart after
  // unarchiving, when the pointers no longer help.
  auto oldBitmap = makeBitmap<OBitmap>(layouts()[0], 30, 20);
  auto newBitmap = makeBitmap<OBitmap>(layouts()[0], 15, 10);
  layer->assignNewBitmap(oldBitmap);
  const HVAffineTransform oldMatrix = HVAffineTransform::translationTransform(5, 7);
  const HVAffineTransform newMatrix = HVAffineTransform::scaleTransform(2);
  layer->setTransform(oldMatrix);

  // The entry takes the layer's bitmap and matrix as they are now, so it has to be made before the
  // new ones are assigned.
  auto e = std::make_shared<FullBitmapUndoEntry>(layer);
  layer->assignNewBitmap(newBitmap);
  layer->setTransform(newMatrix);
  EXPECT_EQ(e->bitmap(), oldBitmap);
  EXPECT_EQ(e->size(), 30 * 4 * 20);
  EXPECT_EQ(e->title(), "FullBitmapUndoEntry");

  auto matrixOf = [](const HVAffineTransform& t) {
    std::vector<double> m(6);
    t.getMatrix(m.data());
    return m;
  };
  e->performUndo();
  EXPECT_EQ(layer->bitmap(), oldBitmap);
  EXPECT_EQ(matrixOf(layer->currentTransform()), matrixOf(oldMatrix));
  // Undo is an exchange: the entry now holds what the layer had, and redo can swap it back.
  EXPECT_EQ(e->bitmap(), newBitmap);
  EXPECT_EQ(matrixOf(e->transform()), matrixOf(newMatrix));
  e->performRedo();
  EXPECT_EQ(layer->bitmap(), newBitmap);
  EXPECT_EQ(matrixOf(layer->currentTransform()), matrixOf(newMatrix));
  EXPECT_EQ(e->bitmap(), oldBitmap);

  auto back = Unarchiver::unarchiveObjectWithData<FullBitmapUndoEntry>(Archiver::archivedDataWithRootObject(e));
  ASSERT_TRUE(back);
  ASSERT_TRUE(back->layer() && back->bitmap());
  // Archived after redo, the entry holds the old bitmap, 30 wide, while its layer holds the new
  // one, 15 wide. The undo below must bring the 30 into the layer.
  EXPECT_EQ(back->bitmap()->pixelsWide(), 30);
  EXPECT_EQ(matrixOf(back->transform()), matrixOf(oldMatrix));
  back->performUndo();
  EXPECT_EQ(back->layer()->bitmap()->pixelsWide(), 30);
  EXPECT_EQ(matrixOf(back->layer()->currentTransform()), matrixOf(oldMatrix));
}

}  // namespace
