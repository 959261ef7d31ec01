/*
 * Renders layers and groups into an image without needing a view. compose fits the joint bounding
 * box into the target and walks the objects from last to first; drawObject descends into groups
 * until drawLayer turns each bitmap into an image through imageOfBitmap and paints it through the
 * combined transforms.
 */
#include "document/layers/LayerComposer.h"

#include <QPainter>
#include <QTransform>

#include <cmath>
#include <vector>

#include "document/layers/Layer.h"
#include "document/objects/GroupRoot.h"
#include "raster/HVCMYKConverter.h"
#include "raster/OBitmap.h"
#include "raster/PixelRow.h"

namespace {

bool hasArea(const QRectF& r) { return r.width() > 0 && r.height() > 0; }

void drawLayer(QPainter& painter, Layer& layer, const QTransform& documentToImage) {
  std::shared_ptr<OBitmap> bitmap = layer.bitmap();
  if (!bitmap || !bitmap->isValid()) return;
  const QImage pixels = LayerComposer::imageOfBitmap(*bitmap);
  if (pixels.isNull()) return;
  // Image rows run downwards, the layer's pixel coordinates upwards.
  const QTransform imageToPixels(1, 0, 0, -1, 0, pixels.height());
  // Qt applies the left factor first: image to pixel coordinates, then to document points, then to
  // the target image. Swapping factors would misplace the layer.
  painter.setWorldTransform(imageToPixels * layer.transform().toQTransform() * documentToImage);
  painter.drawImage(QPointF(0, 0), pixels);
}

void drawObject(QPainter& painter, GroupObject& object, const QTransform& documentToImage) {
  if (auto* layer = dynamic_cast<Layer*>(&object)) return drawLayer(painter, *layer, documentToImage);
  auto* group = dynamic_cast<GroupRoot*>(&object);
  if (!group) return;
  const GroupObjectList children = group->layers();
  // Index 0 is on top, so it has to be painted last.
  for (auto it = children.rbegin(); it != children.rend(); ++it)
    if ((*it)->isActive()) drawObject(painter, **it, documentToImage);
}

}  // namespace

QRectF LayerComposer::unitedBoundingBox(const GroupObjectList& objects) {
  QRectF box;
  for (const auto& object : objects) {
    if (!object) continue;
    const QRectF b = object->boundingBox();
    // A box without area but far away would otherwise stretch the union.
    if (!hasArea(b)) continue;
    box = hasArea(box) ? box.united(b) : b;
  }
  return box;
}

QImage LayerComposer::compose(const GroupObjectList& objects, QSizeF targetSize) {
  const QRectF box = unitedBoundingBox(objects);
  const double w = std::ceil(targetSize.width());
  const double h = std::ceil(targetSize.height());
  if (!hasArea(box) || !(w >= 1) || !(h >= 1)) return QImage();
  // Computed in double and before the casts to int, which a huge target would overflow.
  if (w * h * 4 > static_cast<double>(BitmapImageRep::kMaxBytes)) return QImage();
  QImage image(static_cast<int>(w), static_cast<int>(h), QImage::Format_ARGB32_Premultiplied);
  if (image.isNull()) return QImage();
  // A new QImage holds undefined pixels.
  image.fill(Qt::transparent);

  // The smaller ratio keeps the whole box visible: 200 × 100 points in a 64 × 64 image give a
  // scale of 0.32, and oy = 16 centres the 32-pixel height.
  const double scale = std::min(w / box.width(), h / box.height());
  const double ox = (w - box.width() * scale) / 2;
  const double oy = (h - box.height() * scale) / 2;
  // Document points, y upwards, to image pixels, y downwards.
  const QTransform documentToImage(scale, 0, 0, -scale, ox - box.left() * scale, oy + box.bottom() * scale);

  QPainter painter(&image);
  for (auto it = objects.rbegin(); it != objects.rend(); ++it)
    if (*it) drawObject(painter, **it, documentToImage);
  painter.end();
  return image;
}

// The image has memory of its own, so it neither follows later changes of the bitmap nor depends
// on its lifetime.
QImage LayerComposer::imageOfBitmap(OBitmap& bitmap) {
  if (!bitmap.isValid()) return QImage();
  if (!bitmap.initialized()) bitmap.setupBitmap();
  const HVBitmap::Cache& c = bitmap.cache();
  QImage image(c.pixelsWide, c.pixelsHigh, QImage::Format_RGBA8888);
  if (image.isNull()) return QImage();
  if (bitmap.isCMYKA()) {
    const HVCMYKConverter* converter = HVCMYKConverter::sharedCMYKConverter();
    // One buffer serves all rows; each is unpacked, converted to RGB and written with its alpha
    // unchanged.
    std::vector<CMYKAPixel> row(static_cast<size_t>(c.pixelsWide));
    for (int r = 0; r < c.pixelsHigh; ++r) {
      HVGetRowCMYKA(c.data, row.data(), 0, r, c.pixelsWide, c.bpr, c.bps, c.spp, c.space, c.planar, c.alpha);
      auto* out = reinterpret_cast<RGBAPixel*>(image.scanLine(r));
      for (int x = 0; x < c.pixelsWide; ++x) {
        unsigned char rgb[3];
        converter->convertCMYKToRGB(row[x].c, row[x].m, row[x].y, row[x].k, rgb);
        out[x] = RGBAPixel{rgb[0], rgb[1], rgb[2], row[x].a};
      }
    }
  } else {
    for (int r = 0; r < c.pixelsHigh; ++r)
      HVGetRowRGBA(c.data, reinterpret_cast<RGBAPixel*>(image.scanLine(r)), 0, r, c.pixelsWide, c.bpr, c.bps, c.spp,
                   c.space, c.planar, c.alpha);
  }
  return image;
}
