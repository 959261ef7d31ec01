#pragma once
// The layers of the seed documents that the document readers' targets write:
// a 1-bit and a CMYKA layer in a group, a turned RGBA layer on top.
#include <memory>
#include <string>

#include "document/documents/Document.h"
#include "document/layers/Layer.h"
#include "document/layers/LayerGroup.h"
#include "platform/Color.h"
#include "raster/OBitmap.h"

// A bitmap of the layout filled with a byte pattern.
inline std::shared_ptr<OBitmap> patternBitmap(int w, int h, int bps, int spp, bool alpha, const std::string& space) {
  auto b = OBitmap::initWithBitmapDataPlanes(nullptr, w, h, bps, spp, alpha, false, space);
  for (int i = 0; i < b->bytesPerRow() * h; ++i) b->bitmapData()[i] = static_cast<unsigned char>(i * 29 + 3);
  return b;
}

struct SeedLayers {
  std::shared_ptr<LayerGroup> group;
  std::shared_ptr<Layer> line, ink, rgba;
};

inline SeedLayers addSeedLayers(Document& doc) {
  SeedLayers s;
  s.group = std::make_shared<LayerGroup>();
  s.group->setName("group");
  s.line = Layer::initWithBitmap(patternBitmap(9, 2, 1, 1, false, NSDeviceWhiteColorSpace), &doc);
  s.group->addLayer(s.line);
  s.ink = Layer::initWithBitmap(patternBitmap(3, 2, 8, 5, true, NSDeviceCMYKColorSpace), &doc);
  s.group->addLayer(s.ink);
  doc.addLayer(s.group);
  s.rgba = Layer::initWithBitmap(patternBitmap(4, 3, 8, 4, true, NSDeviceRGBColorSpace), &doc);
  s.rgba->setAngle(15);
  doc.addLayer(s.rgba);
  return s;
}
