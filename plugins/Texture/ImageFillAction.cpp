/*
 * Serves layer pixels from an image of another resolution or colour model. The setup runs in a
 * fixed order, since each step reads what the one before has set: tile, then takeScale(), then
 * makeInterpolator(). From then on a request passes through serve() to the interpolator, which
 * reads the image through a KindAdapter. postEndMainThread() drops the interpolator, and the next
 * run has to make a new one.
 */
#include "ImageFillAction.h"

#include <cmath>
#include <vector>

#include "platform/Pasteboard.h"
#include "raster/HVCMYKConverter.h"
#include "raster/ResamplingKernel.h"

namespace {

// The image in the pixel kind of the layer. The bitmap's own row functions
// only read their own colour model, so an image of the other model is
// converted on the way: CMYK through the shared printing model, RGB and
// grey to CMYK as the plain complement without black.
class KindAdapter : public PixelSource {
 public:
  KindAdapter(std::shared_ptr<OBitmap> image, bool cmyka) : image_(std::move(image)), cmyka_(cmyka) {}
  void getRGBAPixel(RGBAPixel* pixels, int x, int y, int count) override {
    if (!image_->isCMYKA()) return image_->getRGBAPixel(pixels, x, y, count);
    // The buffer is a member so that its memory is reused from row to row.
    buffer_.resize(size_t(count));
    image_->getCMYKAPixel(buffer_.data(), x, y, count);
    const HVCMYKConverter* converter = HVCMYKConverter::sharedCMYKConverter();
    for (int i = 0; i < count; ++i) {
      const CMYKAPixel& p = buffer_[size_t(i)];
      unsigned char rgb[3];
      converter->convertCMYKToRGB(p.c, p.m, p.y, p.k, rgb);
      pixels[i] = RGBAPixel{rgb[0], rgb[1], rgb[2], p.a};
    }
  }
  void getCMYKAPixel(CMYKAPixel* pixels, int x, int y, int count) override {
    if (image_->isCMYKA()) return image_->getCMYKAPixel(pixels, x, y, count);
    rgba_.resize(size_t(count));
    image_->getRGBAPixel(rgba_.data(), x, y, count);
    for (int i = 0; i < count; ++i) {
      const RGBAPixel& p = rgba_[size_t(i)];
      // White (255, 255, 255) becomes no ink at all, and black becomes full C, M and Y with K left
      // at 0. Alpha is passed on as it is.
      pixels[i] = CMYKAPixel{uint8_t(255 - p.r), uint8_t(255 - p.g), uint8_t(255 - p.b), 0, p.a};
    }
  }
  double dpi() override { return image_->dpi(); }
  int width() override { return image_->width(); }
  int height() override { return image_->height(); }
  bool isCMYKA() override { return cmyka_; }

 private:
  std::shared_ptr<OBitmap> image_;
  bool cmyka_;
  std::vector<CMYKAPixel> buffer_;
  std::vector<RGBAPixel> rgba_;
};

bool usable(double dpi) { return std::isfinite(dpi) && dpi > 0; }

}  // namespace

std::shared_ptr<OBitmap> ImageFillAction::pasteboardBitmap() {
  return OBitmap::imageRepWithPasteboard<OBitmap>(Pasteboard::generalPasteboard());
}

// An image of 144 dpi on a layer of 72 gives 2: each layer pixel steps over two image pixels, so
// the image covers half its pixel width.
void ImageFillAction::takeScale(double layerDpi) {
  const double imageDpi = tile ? tile->dpi() : 72.0;
  // A resolution of 0 (or none) is read as the other one: no resampling.
  sx = sy = usable(imageDpi) && usable(layerDpi) ? imageDpi / layerDpi : 1.0;
}

// Needs a tile and the final scale, as the kernels are built from 1 / sx and 1 / sy; at scale 2
// they get 0.5. A later change of sx or sy does not reach them.
void ImageFillAction::makeInterpolator(int wrapMode) {
  interpolator = std::make_shared<PixelInterpolation>(std::make_shared<KindAdapter>(tile, isCMYKA()));
  interpolator->setWrapMode(wrapMode);
  interpolator->setHorizontalResamplingKernel(std::make_shared<ResamplingKernel>(1.0 / sx));
  interpolator->setVerticalResamplingKernel(std::make_shared<ResamplingKernel>(1.0 / sy));
}

void ImageFillAction::postEndMainThread() {
  interpolator.reset();
  Action::postEndMainThread();
}

template <class Pixel>
void ImageFillAction::serve(Pixel* pixels, int x, int y, int count) {
  // The calls name Action explicitly because the virtual ones would lead back into this function
  // and never end.
  if (!tile || !interpolator) {
    if constexpr (sizeof(Pixel) == 4)
      Action::getRGBAPixel(pixels, x, y, count);
    else
      Action::getCMYKAPixel(pixels, x, y, count);
    return;
  }
  // At equal resolutions the pixels are fetched at whole positions without resampling. The
  // tolerance absorbs rounding in the quotient of the two resolutions.
  if (std::fabs(sx - 1) <= 0.000001 && std::fabs(sy - 1) <= 0.000001) {
    if constexpr (sizeof(Pixel) == 4)
      interpolator->getRGBAPixel(pixels, x - dx, y - dy, count);
    else
      interpolator->getCMYKAPixel(pixels, x - dx, y - dy, count);
    return;
  }
  // The offset is in layer pixels and so is taken off before scaling. With dx 800 and sx 2, layer
  // pixel 810 reads image position 20, and the following pixels advance by sx.
  const double u = sx * (double(x) - dx), v = sy * (double(y) - dy);
  if constexpr (sizeof(Pixel) == 4)
    interpolator->getInterpolatedRGBAPixel(pixels, u, v, sx, count);
  else
    interpolator->getInterpolatedCMYKAPixel(pixels, u, v, sx, count);
}

void ImageFillAction::getRGBAPixel(RGBAPixel* pixels, int x, int y, int count) { serve(pixels, x, y, count); }
void ImageFillAction::getCMYKAPixel(CMYKAPixel* pixels, int x, int y, int count) { serve(pixels, x, y, count); }
