#pragma once
// Document windows in the tests: a two-layer TIFF on disk, the windows'
// view maker for the test's lifetime, and the view of a document.
#include <QApplication>
#include <QTest>
#include <tiffio.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "document/documents/Document.h"
#include "document/layers/Layer.h"
#include "raster/HVAffineTransform.h"
#include "support/TestSupport.h"
#include "ui/window/DocView.h"

namespace uifixtures {

// A TIFF of two images at 72 dpi: first an opaque colour gradient of
// 3/4 w × 3/4 h, then w × h of RGBA rings with premultiplied (associated)
// alpha. The document centres both and adds them in order, so the rings lie
// on top and the canvas shows around the gradient.
inline bool writeTwoLayerTiff(const std::string& path, int width, int height) {
  TIFF* tif = TIFFOpen(path.c_str(), "w");
  if (!tif) return false;
  for (int page = 0; page < 2; ++page) {
    const int spp = page == 0 ? 3 : 4;
    const int w = page == 0 ? width * 3 / 4 : width, h = page == 0 ? height * 3 / 4 : height;
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, w);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, h);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, spp);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tif, TIFFTAG_XRESOLUTION, 72.0f);
    TIFFSetField(tif, TIFFTAG_YRESOLUTION, 72.0f);
    TIFFSetField(tif, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, 16);
    if (spp == 4) {
      const uint16_t extra = EXTRASAMPLE_ASSOCALPHA;
      TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, 1, &extra);
    }
    std::vector<unsigned char> row(size_t(w) * spp);
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        unsigned char* p = &row[size_t(x) * spp];
        if (page == 0) {
          p[0] = static_cast<unsigned char>(40 + 180 * x / std::max(1, w - 1));
          p[1] = static_cast<unsigned char>(60 + 160 * y / std::max(1, h - 1));
          p[2] = static_cast<unsigned char>(200 - 150 * x / std::max(1, w - 1));
        } else {
          const double d = std::hypot(x - w / 2.0, y - h / 2.0);
          const bool ring = int(d / (std::min(w, h) / 12.0)) % 2 == 0 && d < std::min(w, h) * 0.45;
          const unsigned a = ring ? 160 : 0;
          p[0] = static_cast<unsigned char>(250 * a / 255);
          p[1] = static_cast<unsigned char>(250 * a / 255);
          p[2] = static_cast<unsigned char>(90 * a / 255);
          p[3] = static_cast<unsigned char>(a);
        }
      }
      if (TIFFWriteScanline(tif, row.data(), uint32_t(y), 0) < 0) {
        TIFFClose(tif);
        return false;
      }
    }
    TIFFWriteDirectory(tif);
  }
  TIFFClose(tif);
  return true;
}

// Documents open their windows as DocViews while it lives.
class WindowScope {
 public:
  WindowScope() { DocView::installViewMaker(); }
  ~WindowScope() { Document::setViewMaker(nullptr); }
};

inline DocView* viewOf(const Document& document, size_t index = 0) {
  const auto& views = document.documentViews();
  return index < views.size() ? dynamic_cast<DocView*>(views[index].get()) : nullptr;
}

// A document opened from a fresh two-layer TIFF, with its window.
inline std::shared_ptr<Document> openTwoLayerDocument(int w, int h) {
  const std::string path = testsupport::makeTempDir("ui") + "/two.tiff";
  if (!writeTwoLayerTiff(path, w, h)) return nullptr;
  return Document::initFromFile(path);
}

// Turns the layer by `radians` about the centre of its bounding box.
inline void turnAboutCentre(Layer& layer, double radians) {
  const QPointF c = layer.boundingBox().center();
  HVAffineTransform turn = HVAffineTransform::translationTransform(c.x(), c.y());
  turn.appendRotateBy(radians);
  turn.appendTranslateBy(-c.x(), -c.y());
  turn.appendTransform(layer.transform());
  layer.setTransform(turn);
}

// Closes every window of the document without questions.
inline void closeAll(const std::shared_ptr<Document>& document) {
  if (!document) return;
  document->clearEdited();
  document->close();
  QApplication::processEvents();
}

}  // namespace uifixtures
