// Layer arrays read from outside ("LayerGroupType" pasteboard data and
// ".ovlayer" entry files): whatever is accepted must hold only layers with
// pixels and layer groups, each object once, and survive use, copying and
// writing again.
//
// ORVELLA_WRITE_SEEDS=<folder> makes the target write its seed archives
// there and exit (that is how fuzz/seeds/layer_array/ was made).
#include <cstdint>
#include <cstdlib>
#include <string>
#include <unordered_set>

#include "support/FuzzSeeds.h"
#include "document/layers/Layer.h"
#include "document/layers/LayerArray.h"
#include "document/layers/LayerGroup.h"
#include "platform/Color.h"
#include "raster/OBitmap.h"

namespace {

// spp counts the alpha sample, so RGB with alpha is 4 and CMYK with alpha is 5.
std::shared_ptr<Layer> layer(const std::string& name, int w, int h, double dpi, const std::string& space, int spp,
                             bool alpha) {
  auto bitmap = OBitmap::initWithBitmapDataPlanes(nullptr, w, h, 8, spp, alpha, false, space);
  bitmap->setDpi(dpi);
  // bytesPerRow() times h covers any row padding too. The cast keeps the low byte: byte 7 gets 259
  // - 256 = 3.
  for (int i = 0; i < bitmap->bytesPerRow() * h; ++i) bitmap->bitmapData()[i] = static_cast<unsigned char>(i * 37);
  auto l = Layer::initWithBitmap(bitmap, nullptr, QPointF(w, h));
  l->setName(name);
  return l;
}

void writeSeeds(const std::string& dir) {
  auto write = [&](const std::string& file, const GroupObjectList& objects) {
    const std::vector<uint8_t> data = LayerArray::archivedData(objects);
    writeSeedFile(dir, file, data);
  };
  write("one.ovlayer", {layer("one", 3, 2, 72, NSDeviceRGBColorSpace, 3, false)});
  // This tree mixes three colour spaces, three resolutions, layers with and without alpha, and a
  // rotated layer inside a group.
  auto nested = std::make_shared<LayerGroup>();
  nested->setName("nested");
  nested->addLayer(layer("cmyk", 2, 2, 144, NSDeviceCMYKColorSpace, 5, true));
  auto turned = layer("turned", 4, 1, 36, NSDeviceWhiteColorSpace, 1, false);
  turned->setAngle(30);
  nested->addLayer(turned);
  write("tree.ovlayer", {layer("top", 2, 3, 72, NSDeviceRGBColorSpace, 4, true), nested});
}

// The set is shared by the whole walk, so an object met twice aborts, whether two groups hold it
// or a group holds itself; that also keeps the recursion from running round a cycle.
void use(const std::shared_ptr<GroupObject>& node, std::unordered_set<const GroupObject*>& seen) {
  if (!LayerArray::isTreeObject(node.get()) || !seen.insert(node.get()).second) std::abort();
  (void)node->boundingBox();
  if (auto l = std::dynamic_pointer_cast<Layer>(node)) {
    // The tests run left to right: a bitmap must exist before isValid() is asked. A layer read
    // from an array must belong to no document.
    if (!l->bitmap() || !l->bitmap()->isValid() || l->document()) std::abort();
    const QRectF box = l->boundingBox();
    (void)l->isPointOnObject(box.center(), 1.0);
    (void)l->isPointOnObject(QPointF(box.left(), box.top()), 1.0);
    (void)l->layerInfo();
    (void)l->dpi();
  }
  if (auto group = std::dynamic_pointer_cast<LayerGroup>(node))
    for (const auto& child : group->layers()) {
      if (child->supergroup() != group.get()) std::abort();
      use(child, seen);
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  writeSeedsIfAsked(writeSeeds);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto objects = LayerArray::objectsWithData(std::vector<uint8_t>(data, data + size));
  // Refusing the data is a valid answer; the checks below are for accepted arrays.
  if (!objects) return 0;
  std::unordered_set<const GroupObject*> seen;
  for (const auto& o : *objects) {
    // Top-level objects must have no group above them; children are checked against theirs in
    // use().
    if (o->supergroup()) std::abort();
    use(o, seen);
    (void)o->copy();
  }
  // Should the accepted list be empty, its archive must still have bytes.
  if (LayerArray::archivedData(*objects).empty()) std::abort();
  return 0;
}
