// Native documents read from archive streams: a damaged stream must leave
// the document as it was; an accepted one must give sound trees that walk
// and write again.
//
// ORVELLA_WRITE_SEEDS=<folder> makes the target write its seed archives
// there and exit (that is how fuzz/seeds/ovdoc_archive/ was made).
#include <QGuiApplication>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "support/FuzzSeeds.h"
#include "document/BezierMarquee.h"
#include "document/Document.h"
#include "document/GOUndoEntry.h"
#include "document/Layer.h"
#include "document/LayerGroup.h"
#include "document/MarqueeGroup.h"
#include "document/TextMarquee.h"
#include "kit/MemoryManagement.h"
#include "platform/Color.h"
#include "raster/OBitmap.h"
#include "raster/UndoHistory.h"

namespace {

std::shared_ptr<OBitmap> bitmap(int w, int h, int bps, int spp, bool alpha, const std::string& space) {
  auto b = OBitmap::initWithBitmapDataPlanes(nullptr, w, h, bps, spp, alpha, false, space);
  for (int i = 0; i < b->bytesPerRow() * h; ++i) b->bitmapData()[i] = static_cast<unsigned char>(i * 29 + 3);
  return b;
}

void writeSeeds(const std::string& dir) {
  auto write = [&](const std::string& file, const std::vector<uint8_t>& data) {
    writeSeedFile(dir, file, data);
  };
  auto empty = allocWithDedicatedZone<Document>();
  empty->setDocumentName("empty");
  write("empty.ovdoc", empty->archivedRepresentation());

  auto doc = allocWithDedicatedZone<Document>();
  doc->setDocumentName("/x/a.ovdoc");
  auto group = std::make_shared<LayerGroup>();
  group->setName("group");
  auto line = Layer::initWithBitmap(bitmap(9, 2, 1, 1, false, NSDeviceWhiteColorSpace), doc.get());
  group->addLayer(line);
  group->addLayer(Layer::initWithBitmap(bitmap(3, 2, 8, 5, true, NSDeviceCMYKColorSpace), doc.get()));
  doc->addLayer(group);
  auto rgba = Layer::initWithBitmap(bitmap(4, 3, 8, 4, true, NSDeviceRGBColorSpace), doc.get());
  rgba->setAngle(15);
  doc->addLayer(rgba);
  auto marquees = std::make_shared<MarqueeGroup>();
  marquees->setMarqueeType(Marquee::kSubtract);
  marquees->addLayer(BezierMarquee::initEllipticMarqueeWithAnchor(QPointF(2, 2)));
  doc->addMarquee(marquees);
  auto text = std::make_shared<TextMarquee>(QPointF(1, 1));
  text->setStringValue("A");
  doc->addMarquee(text);
  auto removal = std::make_shared<GOUndoEntry>(doc.get());
  removal->preActionSnapshotWithObjects({line});
  group->removeLayer(line.get(), false);
  removal->postActionSnapshot();
  write("layers.ovdoc", doc->archivedRepresentation());
}

void walk(const std::shared_ptr<GroupObject>& node, int depth) {
  if (depth > 600) std::abort();  // the archive refuses deeper nesting
  (void)node->boundingBox();
  if (auto group = std::dynamic_pointer_cast<GroupRoot>(node)) {
    for (const auto& child : group->layers()) {
      if (child->supergroup() != group.get()) std::abort();
      walk(child, depth + 1);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  static QGuiApplication app(*argc, *argv);  // layers and text outlines need it
  writeSeedsIfAsked(writeSeeds);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto doc = allocWithDedicatedZone<Document>();
  const auto layers = doc->rootLayer();
  const auto marquees = doc->rootMarquee();
  UndoHistory* history = &doc->undoHistory();
  if (!doc->setupFromArchivedRepresentationInData(std::vector<uint8_t>(data, data + size))) {
    // Nothing of a damaged stream is kept.
    if (doc->rootLayer() != layers || doc->rootMarquee() != marquees || &doc->undoHistory() != history ||
        !doc->documentName().empty())
      std::abort();
    return 0;
  }
  walk(doc->rootLayer(), 0);
  walk(doc->rootMarquee(), 0);
  for (const auto& layer : doc->pureLayerSet())
    if (layer->document() != doc.get()) std::abort();
  if (doc->archivedRepresentation().empty()) std::abort();
  return 0;
}
