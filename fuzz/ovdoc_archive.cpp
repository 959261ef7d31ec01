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
#include "support/SeedDocuments.h"
#include "document/documents/Document.h"
#include "document/layers/Layer.h"
#include "document/layers/LayerGroup.h"
#include "document/objects/GOUndoEntry.h"
#include "document/selections/BezierMarquee.h"
#include "document/selections/MarqueeGroup.h"
#include "document/selections/TextMarquee.h"
#include "kit/MemoryManagement.h"
#include "platform/Color.h"
#include "raster/OBitmap.h"
#include "raster/UndoHistory.h"

namespace {

void writeSeeds(const std::string& dir) {
  auto write = [&](const std::string& file, const std::vector<uint8_t>& data) {
    writeSeedFile(dir, file, data);
  };
  auto empty = allocWithDedicatedZone<Document>();
  empty->setDocumentName("empty");
  write("empty.ovdoc", empty->archivedRepresentation());

  auto doc = allocWithDedicatedZone<Document>();
  doc->setDocumentName("/x/a.ovdoc");
  const SeedLayers layers = addSeedLayers(*doc);
  auto marquees = std::make_shared<MarqueeGroup>();
  marquees->setMarqueeType(Marquee::kSubtract);
  marquees->addLayer(BezierMarquee::initEllipticMarqueeWithAnchor(QPointF(2, 2)));
  doc->addMarquee(marquees);
  auto text = std::make_shared<TextMarquee>(QPointF(1, 1));
  text->setStringValue("A");
  doc->addMarquee(text);
  auto removal = std::make_shared<GOUndoEntry>(doc.get());
  removal->preActionSnapshotWithObjects({layers.line});
  layers.group->removeLayer(layers.line.get(), false);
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
