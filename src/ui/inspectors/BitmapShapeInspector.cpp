/*
 * Shows one image at its own pixel size over the button colour. The image arrives ready made, or
 * is derived from a bitmap by turning its colours black and keeping its alpha. Both setters
 * replace the stored image and resize the widget, and painting then only draws what is stored.
 */
#include "ui/inspectors/BitmapShapeInspector.h"

#include <QPainter>

#include "document/layers/LayerComposer.h"
#include "platform/BitmapImageRep.h"
#include "raster/OBitmap.h"

BitmapShapeInspector::BitmapShapeInspector(QWidget* parent) : QWidget(parent) { setFixedSize(0, 0); }

void BitmapShapeInspector::setBitmap(const std::shared_ptr<OBitmap>& bitmap) {
  image_ = QImage();
  if (!bitmap || bitmap->pixelsWide() <= 0 || bitmap->pixelsHigh() <= 0) {
    setFixedSize(0, 0);
  } else {
    setFixedSize(bitmap->pixelsWide(), bitmap->pixelsHigh());
    QImage picture = LayerComposer::imageOfBitmap(*bitmap).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&picture);
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(picture.rect(), Qt::black);  // keeps only the footprint
    painter.end();
    image_ = picture;
  }
  if (parentWidget()) parentWidget()->update();
  update();
}

void BitmapShapeInspector::setImage(const QImage& image) {
  image_ = image;
  setFixedSize(image.size());
  if (parentWidget()) parentWidget()->update();
  update();
}

QImage BitmapShapeInspector::imageOfFootprint(const BitmapImageRep& rep) {
  const int w = rep.pixelsWide(), h = rep.pixelsHigh();
  // Only 8-bit samples with at least one channel before the alpha are read; anything else gives a
  // null image.
  if (w <= 0 || h <= 0 || rep.bitsPerSample() != 8 || rep.samplesPerPixel() < 2) return QImage();
  QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
  const int spp = rep.samplesPerPixel();
  for (int y = 0; y < h; ++y) {
    auto* out = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < w; ++x) {
      // Alpha is the last sample: its own plane when planar, otherwise interleaved. With two
      // samples, pixel 3 has its alpha at offset 3 * 2 + 1 = 7.
      const unsigned char a = rep.isPlanar() ? rep.planes()[spp - 1][size_t(y) * rep.bytesPerRow() + x]
                                             : rep.bitmapData()[size_t(y) * rep.bytesPerRow() + size_t(x) * spp + spp - 1];
      out[x] = qRgba(0, 0, 0, a);
    }
  }
  return image;
}

void BitmapShapeInspector::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), palette().color(QPalette::Button));
  if (!image_.isNull()) painter.drawImage(QPoint(0, 0), image_);
}
