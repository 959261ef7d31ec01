#pragma once
// Fixtures of the layer tests: documents and an application that answer
// what a test sets, a view that records what layers ask of it, and bitmaps
// of a known content.
#include <QImage>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "document/documents/DocumentQuery.h"
#include "document/layers/Layer.h"
#include "document/layers/LayerContext.h"
#include "document/layers/LayerEnvironment.h"
#include "platform/Color.h"
#include "raster/OBitmap.h"

namespace layertest {

// What a document answers a layer. Layers hold documents only by address.
struct FakeDocument {
  std::string name;
  int layerCount = 0;
  QRectF boundingBox;
  int uniqueStamp = 0;
  Document* document() { return reinterpret_cast<Document*>(this); }
};

inline const FakeDocument* fake(const Document* document) {
  return reinterpret_cast<const FakeDocument*>(document);
}

class FakeEnvironment : public LayerEnvironment {
 public:
  DocumentQuery* activeContext() override { return active; }
  std::string documentName(const Document* d) override { return fake(d)->name; }
  int layerCount(const Document* d) override { return fake(d)->layerCount; }
  QRectF documentBoundingBox(const Document* d) override { return fake(d)->boundingBox; }
  int uniqueStamp(const Document* d) override { return fake(d)->uniqueStamp; }
  QImage renderLayers(const GroupObjectList& objects, QSizeF size, int style) override {
    ++renders;
    lastStyle = style;
    return LayerEnvironment::renderLayers(objects, size, style);
  }

  DocumentQuery* active = nullptr;
  int renders = 0;
  int lastStyle = -1;
};

class FakeView : public DocumentQuery, public LayerContext {
 public:
  explicit FakeView(Document* document) : document_(document) {}
  Document* document() const override { return document_; }
  DocumentQuery* viewController() override { return this; }
  const GroupObjectList& selectedLayers() const override { return selected; }
  void notifyMayChange() override {}
  void makeActive(const GroupObjectList&) override {}
  QRectF visibleRect() const override { return visible; }
  const GroupObjectList& activeLayers() const override { return shown; }
  void layerDisplayCallback(Layer& layer) override { displayed.push_back(&layer); }

  GroupObjectList selected;
  GroupObjectList shown;
  QRectF visible;
  std::vector<Layer*> displayed;

 private:
  Document* document_;
};

// Installs a FakeEnvironment for each test.
class LayerTestBase : public testing::Test {
 protected:
  void SetUp() override { LayerEnvironment::install(&env); }
  void TearDown() override { LayerEnvironment::install(nullptr); }
  FakeEnvironment env;
};

using PixelFill = std::function<RGBAPixel(int x, int y)>;

// An 8-bit meshed RGBA bitmap of the size at the resolution, pixel (x, y)
// (y from the bottom) set by the fill.
inline std::shared_ptr<OBitmap> rgbaBitmap(int width, int height, double dpi, const PixelFill& fill) {
  auto bitmap = OBitmap::initWithBitmapDataPlanes(nullptr, width, height, 8, 4, true, false, NSDeviceRGBColorSpace);
  if (!bitmap) return nullptr;
  bitmap->setDpi(dpi);
  std::vector<RGBAPixel> row(static_cast<size_t>(width));
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) row[x] = fill(x, y);
    bitmap->putRGBAPixel(row.data(), 0, y, width);
  }
  return bitmap;
}

inline RGBAPixel pattern(int x, int y) {
  return RGBAPixel{static_cast<uint8_t>(x * 7 + 1), static_cast<uint8_t>(y * 11 + 2),
                   static_cast<uint8_t>(x * y + 3), 255};
}

inline std::shared_ptr<OBitmap> patternBitmap(int width, int height, double dpi = 72) {
  return rgbaBitmap(width, height, dpi, pattern);
}

// Every pixel as straight RGBA, rows from the bottom.
inline std::vector<uint32_t> pixelsOf(OBitmap& bitmap) {
  std::vector<uint32_t> out;
  std::vector<RGBAPixel> row(static_cast<size_t>(bitmap.pixelsWide()));
  for (int y = 0; y < bitmap.pixelsHigh(); ++y) {
    bitmap.getRGBAPixel(row.data(), 0, y, bitmap.pixelsWide());
    for (const RGBAPixel& p : row) out.push_back(uint32_t(p.r) << 24 | uint32_t(p.g) << 16 | p.b << 8 | p.a);
  }
  return out;
}

inline std::vector<double> matrixOf(const HVAffineTransform& t) {
  double m[6];
  t.getMatrix(m);
  return std::vector<double>(m, m + 6);
}

// A layer over the bitmap whose lower-left corner sits at (x, y).
inline std::shared_ptr<Layer> layerAt(const std::string& name, std::shared_ptr<OBitmap> bitmap, double x, double y,
                                      Document* document = nullptr) {
  auto layer = Layer::initWithBitmap(std::move(bitmap), document, QPointF(0, 0));
  if (!layer) return nullptr;
  layer->setLowerLeftPoint(QPointF(x, y));
  layer->setName(name);
  return layer;
}

}  // namespace layertest
