#pragma once
// A rectangular grid of 8-bit weights (0 none, 255 full): the weights of
// bitmap selections, rendered path selections, brush strokes and mask-mode
// results. Row 0 is the bottom row, like layer rows; each row is padded to
// a multiple of 4 bytes. Every read outside the grid answers weight 0.
#include "platform/Archiver.h"

#include <QPointF>

#include <cstdint>
#include <memory>

class BitmapImageRep;
class Tracer;

class IntensityMap : public Archivable, public std::enable_shared_from_this<IntensityMap> {
 public:
  // An empty map (0 × 0) for the unarchiver to fill; every other map comes
  // from the factories below and is at least 1 × 1.
  IntensityMap() = default;
  ~IntensityMap() override = default;
  IntensityMap(const IntensityMap&) = delete;
  IntensityMap& operator=(const IntensityMap&) = delete;

  // A zero-filled map; nil for a width or height below 1, or one whose
  // storage would not be addressable by an int.
  static std::shared_ptr<IntensityMap> initWithSize(int width, int height);
  // The bitmap's alpha (255 everywhere without alpha); with `antialiased`
  // each map pixel averages a 2 × 2 block, the size halved. Nil when the
  // size comes out below 1.
  static std::shared_ptr<IntensityMap> initWithBitmap(const BitmapImageRep& bitmap, bool antialiased = false);

  int width() const { return pixelsWide_; }
  int height() const { return pixelsHigh_; }
  int bytesPerRow() const { return bytesPerRow_; }

  // Weights (x .. x + count - 1, y) into buffer; exactly count bytes.
  void getRow(unsigned char* buffer, int x, int y, int count) const;
  // Weights of column x, rows y .. y + count - 1 (upwards), one byte a row.
  void getCol(unsigned char* buffer, int x, int y, int count) const;
  // Combines the weights of the row span into buffer: mode 0 add (maximum),
  // 1 subtract (clamped difference), 2 intersect (minimum, and 0 outside
  // the map); any other mode leaves the buffer alone.
  void mergeRow(unsigned char* buffer, int x, int y, int count, int mode) const;
  // Whether every weight from firstColumn to lastColumn of the row is 0; a
  // row outside the map is. Columns outside the map count as 0.
  bool isZeroRow(int row, int firstColumn, int lastColumn) const;
  bool isZeroCol(int column, int firstRow, int lastRow) const;
  // A copy of the sub-rectangle with lower-left corner (x, y), always of
  // this class; parts outside the map come out 0. Nil for a size below 1.
  std::shared_ptr<IntensityMap> intensityMapAt(int x, int y, int width, int height) const;
  // bytesPerRow × height + 16: what a selection's map counts for in the
  // undo and memory accounting.
  int memorySize() const;

  void encodeWithCoder(Archiver& coder) const override;
  bool initWithCoder(Unarchiver& coder) override;

  // IntensityTracing: the cracks between pixels of weight at least `limit`
  // and the others, as closed paths of pixel corners (vertex (x, y) is the
  // lower-left corner of pixel (x, y)) fed to the tracer. After the first
  // contour, holes and specks of one or two pixels are left out.
  void traceLimit(int limit, Tracer& tracer) const;
  // One contour from vertex (x, y) going up; boolMap marks passed vertices,
  // one bit a vertex, (height + 1) rows of bytesPerRow bytes.
  void traceAt(int x, int y, unsigned char* boolMap, int bytesPerRow, int limit, Tracer& tracer) const;

  // MapTransformation: new plain maps, or the receiver
  // itself where it would come out unchanged.
  std::shared_ptr<IntensityMap> mirrorUpsideDown() const;
  std::shared_ptr<IntensityMap> turn90() const;   // counter-clockwise: (x, y) to (height - 1 - y, x)
  std::shared_ptr<IntensityMap> turn180() const;
  std::shared_ptr<IntensityMap> turn270() const;  // clockwise: (x, y) to (y, width - 1 - x)
  // Each column x resampled to `scale` times its length and moved up by shear × x.
  std::shared_ptr<IntensityMap> verticalShear(double shear, double scale) const;
  // Each row y resampled to `scale` times its length and moved right by shear × y.
  std::shared_ptr<IntensityMap> horizontalShear(double shear, double scale) const;
  // The map through the linear part of a matrix from map pixels to layer
  // pixels (x' = m11 x + m12 y, y' = m21 x + m22 y).
  std::shared_ptr<IntensityMap> transformedMap(double m11, double m12, double m21, double m22) const;
  // Where the image of the map's origin corner lies in transformedMap's
  // result for the same matrix; never negative.
  QPointF transformationOffset(double m11, double m12, double m21, double m22) const;

 protected:
  // Zero-filled storage of the size; false when refused (see initWithSize).
  bool allocate(int width, int height);
  static void sizeForBitmap(const BitmapImageRep& bitmap, bool antialiased, int& width, int& height);
  // Fills an allocated map of the right size from the bitmap's alpha.
  void fillFromBitmap(const BitmapImageRep& bitmap, bool antialiased);
  template <class T>
  static std::shared_ptr<T> makeWithSize(int width, int height);
  template <class T>
  static std::shared_ptr<T> makeWithBitmap(const BitmapImageRep& bitmap, bool antialiased);

  unsigned char* row(int y) { return map_.get() + int64_t(y) * bytesPerRow_; }
  const unsigned char* row(int y) const { return map_.get() + int64_t(y) * bytesPerRow_; }

  std::unique_ptr<unsigned char[]> map_;
  int pixelsWide_ = 0;
  int pixelsHigh_ = 0;
  int bytesPerRow_ = 0;
};

template <class T>
std::shared_ptr<T> IntensityMap::makeWithSize(int width, int height) {
  auto map = std::make_shared<T>();
  if (!map->allocate(width, height)) return nullptr;
  return map;
}

template <class T>
std::shared_ptr<T> IntensityMap::makeWithBitmap(const BitmapImageRep& bitmap, bool antialiased) {
  int width = 0, height = 0;
  sizeForBitmap(bitmap, antialiased, width, height);
  auto map = makeWithSize<T>(width, height);
  if (map) map->fillFromBitmap(bitmap, antialiased);
  return map;
}
