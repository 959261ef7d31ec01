// Selections read from archives (documents, ".ovmarquee" entry files,
// "SelGroupType" pasteboard data): whatever is accepted as a selection, a
// selection group or an array of them must be a sound tree that walks,
// renders its mask, copies and writes again.
//
// ORVELLA_WRITE_SEEDS=<folder> makes the target write its seed archives
// there and exit (that is how fuzz/seeds/selection_archive/ was made).
#include <QGuiApplication>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "support/FuzzSeeds.h"
#include "document/selections/BezierMarquee.h"
#include "document/masks/Mask.h"
#include "document/selections/MarqueeArray.h"
#include "document/selections/MarqueeGroup.h"
#include "document/selections/PathMarquee.h"
#include "document/selections/TextMarquee.h"
#include "document/selections/UserPath.h"
#include "platform/Archiver.h"

namespace {

std::shared_ptr<BezierMarquee> placed(std::shared_ptr<BezierMarquee> m, double x, double y, double s) {
  HVAffineTransform t = HVAffineTransform::translationTransform(x, y);
  t.appendScaleBy(s, s);
  m->setTransform(t);
  return m;
}

void writeSeeds(const std::string& dir) {
  auto write = [&](const std::string& file, const std::shared_ptr<const Archivable>& root) {
    const std::vector<uint8_t> data = Archiver::archivedDataWithRootObject(root);
    writeSeedFile(dir, file, data);
  };
  auto rect = placed(BezierMarquee::initRectangularMarqueeWithAnchor(QPointF(4, 4)), 4, 4, 3);
  rect->setName("rect");
  write("rectangle.archive", rect);

  auto path = std::make_shared<PathMarquee>(QPointF(1, 1));
  path->userPath().addPoint(QPointF(1, 1));
  path->userPath().addOp(1);
  path->userPath().addPoint(QPointF(12, 2));
  path->userPath().addOp(3);
  path->userPath().addPoint(QPointF(6, 10));
  path->userPath().addOp(3);
  path->userPath().addOp(10);
  path->setMarqueeType(1);
  write("path.archive", path);

  auto text = std::make_shared<TextMarquee>(QPointF(2, 2));
  text->setStringValue("Ab");
  write("text.archive", text);

  auto nested = std::make_shared<MarqueeGroup>();
  nested->setMarqueeType(2);
  nested->addLayer(placed(BezierMarquee::initEllipticMarqueeWithAnchor(QPointF(8, 8)), 8, 8, 5));
  nested->addLayer(placed(BezierMarquee::initStarMarqueeWithAnchor(QPointF(6, 6), 0.5, 5), 6, 6, 4));
  auto root = std::make_shared<MarqueeGroup>();
  root->addLayer(rect);
  root->addLayer(nested);
  root->addLayer(path);
  write("group.archive", root);
  write("array.archive", std::make_shared<MarqueeArray>(GroupObjectList{rect, nested}));
}

// A small layer keeps each rendering cheap whatever the shapes claim.
LayerPlacement smallLayer() {
  LayerPlacement l;
  l.pixelsWide = 16;
  l.pixelsHigh = 16;
  return l;
}

void walk(const std::shared_ptr<GroupObject>& node, int depth) {
  if (depth > 600) std::abort();  // the archive refuses deeper nesting
  (void)node->level();
  (void)node->boundingBox();
  if (auto marquee = std::dynamic_pointer_cast<Marquee>(node)) {
    if (auto mask = marquee->maskForLayer(smallLayer())) mask->setUpMask();
  } else if (auto group = std::dynamic_pointer_cast<GroupRoot>(node)) {
    for (const auto& child : group->layers()) {
      if (child->supergroup() != group.get()) std::abort();  // every child names its group
      walk(child, depth + 1);
    }
  }
}

void check(const std::shared_ptr<GroupObject>& root) {
  if (root->supergroup()) std::abort();
  walk(root, 0);
  if (auto group = std::dynamic_pointer_cast<MarqueeGroup>(root))
    if (auto mask = group->maskForLayer(smallLayer())) mask->setUpMask();
  walk(root->copy(), 0);
  if (Archiver::archivedDataWithRootObject(root).empty()) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  writeSeedsIfAsked(writeSeeds);
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  static QGuiApplication app(*argc, *argv);  // text outlines need fonts
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<uint8_t> bytes(data, data + size);
  if (auto marquee = Unarchiver::unarchiveObjectWithData<Marquee>(bytes)) check(marquee);
  if (auto group = Unarchiver::unarchiveObjectWithData<MarqueeGroup>(bytes)) check(group);
  if (auto objects = MarqueeArray::objectsWithData(bytes)) {
    for (const auto& o : *objects) {
      if (!MarqueeArray::isTreeObject(o.get())) std::abort();
      check(o);
    }
  }
  return 0;
}
