#pragma once
// Documents of known layers for the writer and save tests, and what libtiff
// reads back from a written file.
#include <tiffio.h>

#include <memory>
#include <string>
#include <vector>

#include "document/LayerFixtures.h"
#include "document/documents/Document.h"
#include "kit/MemoryManagement.h"
#include "raster/HVAffineTransform.h"
#include "raster/OBitmap.h"

namespace writertest {

// An 8-bit RGB bitmap without alpha, pixel (x, y) from the pattern.
inline std::shared_ptr<OBitmap> rgbBitmap(int w, int h) {
  auto bitmap = OBitmap::initWithBitmapDataPlanes(nullptr, w, h, 8, 3, false, false, NSDeviceRGBColorSpace);
  std::vector<RGBAPixel> row(static_cast<size_t>(w));
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) row[x] = layertest::pattern(x, y);
    bitmap->putRGBAPixel(row.data(), 0, y, w);
  }
  return bitmap;
}

// A document of the layers, the first given on top.
inline std::shared_ptr<Document> documentOf(const std::vector<std::shared_ptr<Layer>>& layers) {
  auto document = allocWithDedicatedZone<Document>();
  for (auto it = layers.rbegin(); it != layers.rend(); ++it) {
    (*it)->reassignToDocument(document.get());
    document->addLayer(*it);
  }
  return document;
}

inline std::shared_ptr<Layer> layerOf(std::shared_ptr<OBitmap> bitmap, const std::string& name,
                                      const HVAffineTransform& transform = HVAffineTransform()) {
  auto layer = layertest::layerAt(name, std::move(bitmap), 0, 0);
  layer->setTransform(transform);
  return layer;
}

struct TiffImage {
  uint32_t width = 0, height = 0;
  uint16_t compression = 0, samples = 0;
  float xdpi = 0, ydpi = 0;
};

// Every directory of the file as libtiff reads it; empty when it does not open.
inline std::vector<TiffImage> readTiff(const std::string& path) {
  std::vector<TiffImage> images;
  TIFFSetWarningHandler(nullptr);
  TIFF* tif = TIFFOpen(path.c_str(), "r");
  if (!tif) return images;
  do {
    TiffImage image;
    TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &image.width);
    TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &image.height);
    TIFFGetField(tif, TIFFTAG_COMPRESSION, &image.compression);
    TIFFGetField(tif, TIFFTAG_SAMPLESPERPIXEL, &image.samples);
    TIFFGetField(tif, TIFFTAG_XRESOLUTION, &image.xdpi);
    TIFFGetField(tif, TIFFTAG_YRESOLUTION, &image.ydpi);
    images.push_back(image);
  } while (TIFFReadDirectory(tif));
  TIFFClose(tif);
  return images;
}

}  // namespace writertest
