#pragma once
// The editable raster of a layer, and the bitmap plug-ins receive and
// create. Pixels go in and out as runs of straight 8-bit pixels with y
// counted from the bottom row.
//
// Between beginOperation and endOperation the bitmap holds an open
// BitmapUndoEntry: every write first saves, once, the tiles it is about to
// change and writes only the pixels that really change, and every read of a
// saved tile answers the pixels from before the operation, so an action can
// read its source from the very bitmap it writes into. The worker writes
// while the main thread may read for display; nothing is locked. The entry
// is opened and taken away on the main thread, outside the worker's run.
#include <QPointF>

#include <atomic>
#include <memory>

#include "kit/MemoryManagement.h"
#include "platform/Archiver.h"
#include "platform/Color.h"
#include "raster/HVBitmap.h"
#include "raster/PixelDestination.h"

class BitmapUndoEntry;

class OBitmap : public HVBitmap,
                public PixelDestination,
                public Archivable,
                public std::enable_shared_from_this<OBitmap> {
 public:
  OBitmap();  // empty, for archives
  explicit OBitmap(BitmapImageRep&& rep, std::shared_ptr<const void> reference = nullptr);
  OBitmap(const OBitmap& other);  // the pixels, without the open operation
  ~OBitmap() override;

  // PixelSource and PixelDestination.
  void getRGBAPixel(RGBAPixel* pixels, int x, int y, int count) override;
  void getCMYKAPixel(CMYKAPixel* pixels, int x, int y, int count) override;
  void putRGBAPixel(const RGBAPixel* pixels, int x, int y, int count) override;
  void putCMYKAPixel(const CMYKAPixel* pixels, int x, int y, int count) override;
  RGB8Layout rgb8Layout() override;
  void getRGB8Pixel(RGB8Pixel* pixels, int x, int y, int count) override;
  void putRGB8Pixel(const RGB8Pixel* pixels, int x, int y, int count) override;
  // The mean resolution of both directions, from the size in points.
  double dpi() override;
  int width() override { return pixelsWide(); }
  int height() override { return pixelsHigh(); }
  bool isCMYKA() override { return colorSpaceName() == NSDeviceCMYKColorSpace; }

  // Sets the size in points for the resolution; the pixels stay.
  void setDpi(double dpi);
  // One pixel as it is now (saved tiles are not consulted), the point
  // clamped into the bitmap: device CMYK for CMYK bitmaps, else calibrated RGB.
  Color colorAt(QPointF point);

  // The undo bracket. Operations do not nest. A bitmap that no shared_ptr
  // owns must outlive its entries.
  void beginOperation();
  // Saves the tiles under a run or a rectangle (rows y to y + height − 1)
  // for code that writes into the planes directly; nothing when no
  // operation is open.
  void createUndoAt(int x, int y, int count);
  void createUndoRect(int x, int y, int width, int height);
  // For an operation computed in bands on several threads: saves the tiles
  // under columns x … x + width − 1 of the tile rows that hold rows y0 … y1,
  // the share `part` of `parts` of them. The shares never meet, so the
  // parts may be saved at the same time; once every part is saved, every
  // read of those rows answers the pixels from before the operation,
  // whichever thread writes there.
  void createUndoPart(int x, int width, int y0, int y1, int part, int parts);
  // For bands that save as they go: saves the tiles under columns x … x +
  // width − 1 of the tile rows that hold rows y0 … y1, each tile row once;
  // several threads may ask at once (one saves a tile row, the others wait
  // for it).
  void createUndoRows(int x, int width, int y0, int y1);
  // The open operation will neither read nor write rows below y again: a
  // big entry may move the tiles wholly below y to its scratch file.
  void finishRowsBelow(int y);
  // The open entry, which the caller titles and adds to the document's
  // history; null when none is open.
  std::shared_ptr<BitmapUndoEntry> endOperation();

  // The loaders of HVBitmap, making OBitmap objects.
#define OV_OBITMAP_LOADER(name)                                        \
  template <class T = OBitmap, class... A>                            \
  static auto name(A&&... a) {                                         \
    return HVBitmap::name<T>(std::forward<A>(a)...);                   \
  }
  OV_OBITMAP_LOADER(initWithBitmapDataPlanes)
  OV_OBITMAP_LOADER(imageRepWithContentsOfFile)
  OV_OBITMAP_LOADER(imageRepsWithContentsOfFile)
  OV_OBITMAP_LOADER(imageRepWithTIFFFile)
  OV_OBITMAP_LOADER(imageRepWithData)
  OV_OBITMAP_LOADER(imageRepsWithData)
  OV_OBITMAP_LOADER(initWithData)
  OV_OBITMAP_LOADER(imageRepWithTIFFData)
  OV_OBITMAP_LOADER(imageRepWithPasteboard)
  OV_OBITMAP_LOADER(bitmapFromEPSFile)
  OV_OBITMAP_LOADER(bitmapFromPostScriptData)
  OV_OBITMAP_LOADER(bitmapFromImage)
#undef OV_OBITMAP_LOADER

  // --- OBitmap(Tiro): class-wide allocation zone ---
  // While a zone is set, every new OBitmap is allocated in it (documents set
  // their own zone while they read or create layers); nullptr: the default zone.
  static void setAllocationZone(HVZone* zone);
  static HVZone* allocationZone();
  template <class T>
  static std::shared_ptr<T> newInstance(BitmapImageRep&& rep, std::shared_ptr<const void> reference) {
    if (HVZone* zone = allocationZone()) return HVMakeSharedInZone<T>(zone, std::move(rep), std::move(reference));
    return std::make_shared<T>(std::move(rep), std::move(reference));
  }

  // --- OBitmap(Tiro): class-wide archive compression and archiving ---
  // LZW (5) when YES (at start), none (1) when NO.
  static void setUsesCompressionForArchiving(bool flag);
  static int archiveCompression();
  // TIFF of the pixels at the archive compression, the size in points and
  // the colour-space name, then the bitmap's own compression and factor.
  void encodeWithCoder(Archiver& coder) const override;
  bool initWithCoder(Unarchiver& coder) override;

 protected:
  std::shared_ptr<HVBitmap> bitmapOfSameClass(BitmapImageRep&& rep) const override;

 private:
  template <class Pixel>
  void getPixels(Pixel* pixels, int x, int y, int count);
  template <class Pixel>
  void putPixels(const Pixel* pixels, int x, int y, int count);
  const Cache& ready() {
    if (!initialized()) setupBitmap();
    return cache();
  }

  // What the worker reads; the owner below is touched on the main thread only.
  std::atomic<BitmapUndoEntry*> undo_{nullptr};
  HVChangedRows operationRows_;  // rows direct writers announced during the operation
  std::shared_ptr<BitmapUndoEntry> undoOwner_;
};

// Sets the class-wide bitmap zone for a scope (a null zone keeps the current
// one) and gives back the previous zone however the scope ends, so nested
// readers leave it as they found it.
class BitmapZoneScope {
 public:
  explicit BitmapZoneScope(HVZone* zone) : previous_(OBitmap::allocationZone()) {
    if (zone) OBitmap::setAllocationZone(zone);
  }
  ~BitmapZoneScope() { OBitmap::setAllocationZone(previous_); }
  BitmapZoneScope(const BitmapZoneScope&) = delete;
  BitmapZoneScope& operator=(const BitmapZoneScope&) = delete;

 private:
  HVZone* previous_;
};

