// Object trees read from archives (documents, entry files, pasteboard data):
// whatever is accepted must be a sound tree, walk, copy and write again.
//
// ORVELLA_WRITE_SEEDS=<folder> makes the target write its seed archives
// there and exit (that is how fuzz/seeds/tree_archive/ was made).
#include <cstdint>
#include <cstdlib>
#include <string>

#include "support/FuzzSeeds.h"
#include "document/layers/LayerGroup.h"
#include "document/objects/GroupRoot.h"
#include "document/objects/TransformObject.h"
#include "platform/Archiver.h"

namespace {

std::shared_ptr<TransformObject> placed(const std::string& name, double x, double y, double w, double h) {
  auto o = std::make_shared<TransformObject>();
  HVAffineTransform t = HVAffineTransform::translationTransform(x, y);
  t.appendScaleBy(w, h);
  o->setTransform(t);
  o->setName(name);
  return o;
}

void writeSeeds(const std::string& dir) {
  auto write = [&](const std::string& file, const std::shared_ptr<const Archivable>& root) {
    const std::vector<uint8_t> data = Archiver::archivedDataWithRootObject(root);
    writeSeedFile(dir, file, data);
  };
  write("leaf.archive", placed("leaf", 1, 2, 3, 4));
  auto nested = std::make_shared<LayerGroup>();
  nested->setName("nested");
  nested->addLayer(placed("n1", 0, 0, 10, 10));
  auto turned = placed("n2", 5, 5, 20, 10);
  turned->setAngle(30);
  nested->addLayer(turned);
  auto root = std::make_shared<LayerGroup>();
  root->setName("root");
  root->addLayer(placed("top", -5, -5, 100, 50));
  root->addLayer(nested);
  auto plain = std::make_shared<GroupRoot>();
  plain->addLayer(std::make_shared<GroupObject>());
  root->addLayer(plain);
  write("tree.archive", root);
}

void walk(const std::shared_ptr<GroupObject>& node, int depth) {
  if (depth > 600) std::abort();  // the archive refuses deeper nesting
  (void)node->level();
  (void)node->boundingBox();
  (void)node->isPointOnObject(QPointF(1, 1), 1.0);
  (void)node->boundsKnobAtPoint(QPointF(0, 0), 2.0);
  if (auto group = std::dynamic_pointer_cast<GroupRoot>(node)) {
    for (const auto& child : group->layers()) {
      if (child->supergroup() != group.get()) std::abort();  // every child names its group
      walk(child, depth + 1);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  writeSeedsIfAsked(writeSeeds);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uint8_t> bytes(data, data + size);
  auto root = Unarchiver::unarchiveObjectWithData<GroupObject>(bytes);
  if (!root) return 0;
  if (root->supergroup()) std::abort();
  walk(root, 0);
  (void)root->deepLayers();
  auto copy = root->copy();
  walk(copy, 0);
  if (Archiver::archivedDataWithRootObject(root).empty()) std::abort();
  return 0;
}
