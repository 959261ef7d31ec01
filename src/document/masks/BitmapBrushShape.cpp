#include "document/masks/BitmapBrushShape.h"

#include "raster/OBitmap.h"
#include "raster/PixelInterpolation.h"
#include "raster/ResamplingKernel.h"

#include <algorithm>

namespace {

// Interpolated pixels are read this many at a time into a stack buffer.
constexpr int kPiece = 256;

template <class Pixel>
void renderRows(PixelInterpolation& source, unsigned char* footprint, int W, int H, double sx, double sy, int I) {
  Pixel pixels[kPiece];
  // The alpha is the last byte of either pixel kind.
  constexpr int kAlpha = int(sizeof(Pixel)) - 1;
  for (int j = 0; j < H; ++j) {
    unsigned char* row = footprint + int64_t(j) * W;
    for (int i0 = 0; i0 < W; i0 += kPiece) {
      const int n = std::min(kPiece, W - i0);
      if constexpr (sizeof(Pixel) == sizeof(CMYKAPixel))
        source.getInterpolatedCMYKAPixel(pixels, sx * i0, sy * j, sx, n);
      else
        source.getInterpolatedRGBAPixel(pixels, sx * i0, sy * j, sx, n);
      for (int k = 0; k < n; ++k) {
        const int a = reinterpret_cast<const unsigned char*>(&pixels[k])[kAlpha];
        row[i0 + k] = static_cast<unsigned char>(I == 255 ? a : a == 255 ? I : a * I / 255);
      }
    }
  }
}

}  // namespace

BitmapBrushShape::BitmapBrushShape(std::shared_ptr<OBitmap> bitmap) : bitmap_(std::move(bitmap)) {
  const QSizeF size = bitmap_ ? bitmap_->size() : QSizeF(0, 0);
  width_ = size.width();
  height_ = size.height();
}

BitmapBrushShape::~BitmapBrushShape() = default;

void BitmapBrushShape::setBrushMask(BrushMask& mask, double dpi) const {
  const Footprint f = footprintFor(dpi);
  const int W = f.width;
  const int H = f.height;
  auto data = std::make_shared<BrushMask::Footprint>(size_t(W) * size_t(H), 0);
  const int P = bitmap_ ? bitmap_->pixelsWide() : 0;
  const int Q = bitmap_ ? bitmap_->pixelsHigh() : 0;
  if (P >= 1 && Q >= 1) {
    const double sx = double(P) / W;  // source pixels per footprint pixel
    const double sy = double(Q) / H;
    PixelInterpolation source(bitmap_);
    // Only positions inside the bitmap are sampled; what the filter's reach
    // finds beyond its edge is the edge, so an opaque brush stays opaque to
    // its border at every scale.
    source.setWrapMode(PixelCache::kWrapClamp);
    source.setHorizontalResamplingKernel(std::make_shared<ResamplingKernel>(1.0 / sx));
    source.setVerticalResamplingKernel(std::make_shared<ResamplingKernel>(1.0 / sy));
    const int I = std::clamp(intensity_, 0, 255);
    if (bitmap_->isCMYKA())
      renderRows<CMYKAPixel>(source, data->data(), W, H, sx, sy, I);
    else
      renderRows<RGBAPixel>(source, data->data(), W, H, sx, sy, I);
  }
  mask.setBrushData(std::move(data), W, H);
}
