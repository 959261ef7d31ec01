#pragma once
// A pixel source over straight pixels held as they are (no premultiplied
// storage in between), that logs every read and notes reads that leave it.
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "raster/PixelSource.h"

namespace straightimage {

struct Read {
  int x, y, count;
  bool operator==(const Read&) const = default;
};

class StraightImage : public PixelSource {
 public:
  StraightImage(int w, int h, bool cmyk) : w_(w), h_(h), cmyk_(cmyk), px_(cmyk ? 5 : 4) {
    bytes_.assign(static_cast<size_t>(w > 0 ? w : 0) * static_cast<size_t>(h > 0 ? h : 0) * px_, 0);
  }

  // Every pixel random; alpha drawn from lowAlpha … 255.
  static std::shared_ptr<StraightImage> random(int w, int h, bool cmyk, std::mt19937& rng, int lowAlpha = 0) {
    auto s = std::make_shared<StraightImage>(w, h, cmyk);
    std::uniform_int_distribution<int> byte(0, 255), alpha(lowAlpha, 255);
    for (size_t i = 0; i < s->bytes_.size(); ++i)
      s->bytes_[i] = static_cast<uint8_t>((i % s->px_ == s->px_ - 1) ? alpha(rng) : byte(rng));
    return s;
  }
  // Every pixel `pixel` (4 or 5 bytes).
  static std::shared_ptr<StraightImage> constant(int w, int h, bool cmyk, const uint8_t* pixel) {
    auto s = std::make_shared<StraightImage>(w, h, cmyk);
    for (size_t i = 0; i < s->bytes_.size(); i += s->px_) std::memcpy(&s->bytes_[i], pixel, s->px_);
    return s;
  }

  const uint8_t* at(int x, int y) const {
    return bytes_.data() + (static_cast<size_t>(y) * static_cast<size_t>(w_) + static_cast<size_t>(x)) * px_;
  }
  uint8_t* at(int x, int y) { return const_cast<uint8_t*>(static_cast<const StraightImage*>(this)->at(x, y)); }
  size_t pixelBytes() const { return px_; }

  void getRGBAPixel(RGBAPixel* p, int x, int y, int count) override { get(p, x, y, count, false); }
  void getCMYKAPixel(CMYKAPixel* p, int x, int y, int count) override { get(p, x, y, count, true); }
  double dpi() override { return 144.0; }
  int width() override { return w_; }
  int height() override { return h_; }
  bool isCMYKA() override { return cmyk_; }

  std::vector<Read> reads;
  bool strayRead = false;  // a read outside the image or of the other kind

 private:
  void get(void* p, int x, int y, int count, bool cmyk) {
    reads.push_back({x, y, count});
    if (cmyk != cmyk_ || count < 0 || x < 0 || y < 0 || y >= h_ || x > w_ - count) {
      strayRead = true;
      return;
    }
    std::memcpy(p, at(x, y), static_cast<size_t>(count) * px_);
  }

  int w_, h_;
  bool cmyk_;
  size_t px_;
  std::vector<uint8_t> bytes_;
};

}  // namespace straightimage
