#pragma once
// A row cache in front of any pixel source, and itself a pixel source.
// Neighbourhood filters ask for the same rows again and again and for runs
// that stick out of the image: the cache keeps a few whole-width rows in
// straight 8-bit form, remembers which column window of each is valid, and
// answers what lies outside the image by its wrap mode.
//
// The cache never notices changes of the source's pixels: drop it
// (cleanupCache, or setSource with another source) when the source changes.
// One cache serves one thread; it takes no lock.
#include <memory>
#include <vector>

#include "raster/PixelSource.h"

class PixelCache : public PixelSource {
 public:
  // Edge behaviour: zeros (transparent), the nearest edge pixel, or the
  // image repeated.
  enum WrapMode { kWrapZero = 0, kWrapClamp = 1, kWrapTile = 2 };

  // No source, 16 slots, the wrap mode of the document preferences.
  PixelCache();
  explicit PixelCache(std::shared_ptr<PixelSource> source);
  PixelCache(const PixelCache&) = delete;
  PixelCache& operator=(const PixelCache&) = delete;
  ~PixelCache() override;

  // A different source drops the buffers.
  void setSource(std::shared_ptr<PixelSource> source);
  const std::shared_ptr<PixelSource>& source() const { return source_; }

  // 0, 1 or 2. Any other value does no edge handling of its own: reads
  // outside the source then answer zeros, as in mode 0.
  void setWrapMode(int mode) { wrapMode_ = mode; }
  int wrapMode() const { return wrapMode_; }

  // Asks for at least n row slots (rounded up to a power of two); a smaller
  // hint changes nothing. Filters pass their vertical neighbourhood.
  virtual void hintCacheSize(int n);
  int cacheHeight() const { return cacheHeight_; }

  // Whether the slots hold the source's RGB8 pixels instead of its straight
  // kind (a source with an RGB8 layout only): then only getRGB8Pixel answers
  // pixels. Changing it drops the buffers.
  void setServesRGB8(bool flag);

  // Allocates the slots for the source's size and kind, every slot empty.
  // The first read after the buffers were dropped sends it.
  void setupCache();
  // Frees every buffer.
  void cleanupCache();

  // PixelSource, y from the bottom. Only the pair of the source's kind
  // answers pixels; the other pair answers zeros.
  void getRGBAPixel(RGBAPixel* pixels, int x, int y, int count) override;
  void getCMYKAPixel(CMYKAPixel* pixels, int x, int y, int count) override;
  // The source's answers, asked each time (0 and NO without a source).
  double dpi() override;
  int width() override;
  int height() override;
  bool isCMYKA() override;
  RGB8Layout rgb8Layout() override;
  void getRGB8Pixel(RGB8Pixel* pixels, int x, int y, int count) override;

 private:
  template <class Pixel>
  void read(Pixel* pixels, int x, int y, int count);
  template <class Pixel>
  void readInside(Pixel* pixels, int x, int y, int count);
  template <class Pixel>
  Pixel* slotPixels();
  int slotOf(int y) const { return slotMask_ >= 0 ? (y & slotMask_) : y % cacheHeight_; }

  std::shared_ptr<PixelSource> source_;
  int pixelsWide_ = 1;
  int pixelsHigh_ = 1;
  int cacheHeight_ = 16;
  // cacheHeight − 1 while that is a power of two; −1 after the slots were cut
  // to a short source's height, when rows find their slot by remainder.
  int slotMask_ = 15;
  int wrapMode_ = 0;
  bool ready_ = false;
  enum class Kind { RGBA, CMYKA, RGB8 };
  template <class Pixel>
  static constexpr Kind kindOf();
  Kind kind_ = Kind::RGBA;  // the kind the slots were made for
  bool servesRGB8_ = false;
  std::vector<RGBAPixel> rgba_;
  std::vector<CMYKAPixel> cmyka_;
  std::vector<RGB8Pixel> rgb8_;
  std::vector<int> row_;  // the row each slot holds, kNoRow for none
  std::vector<int> colMin_;
  std::vector<int> colMax_;
};
