// The node base: defaults, copies, levels, the outline hit tests and the
// bounds handles of a node's box, and its archive form.
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

#include "TreeTestSupport.h"
#include "document/objects/GroupObject.h"
#include "platform/Archiver.h"

using namespace treetest;

TEST(GroupObject, NewNodeAndItsCopy) {
  auto node = std::make_shared<GroupObject>();
  EXPECT_EQ(node->name(), "");
  EXPECT_TRUE(node->isActive());
  EXPECT_FALSE(node->isCollapsed());
  EXPECT_EQ(node->supergroup(), nullptr);
  EXPECT_EQ(node->memorySize(), 0);
  EXPECT_FALSE(node->canBeNested());

  // The node gets a parent first; otherwise the copy's missing parent would prove nothing.
  auto root = group("root", {node});
  node->setName("sky");
  node->setAnchor(QPointF(3.5, -2));
  node->setIsActive(false);
  node->collapse(true, true);
  auto copy = node->copy();
  EXPECT_EQ(copy->name(), "sky");
  EXPECT_EQ(copy->anchor(), QPointF(3.5, -2));
  EXPECT_FALSE(copy->isActive());
  EXPECT_TRUE(copy->isCollapsed());
  EXPECT_EQ(copy->supergroup(), nullptr);
  EXPECT_EQ(node->supergroup(), root.get());
  // Renaming the copy must not reach the source, which is how the test sees that they share no
  // name.
  copy->setName("other");
  EXPECT_EQ(node->name(), "sky");
  EXPECT_EQ(node->description(), "sky");
}

// A leaf has no children, so the tree queries treat it as a tree of one node. That lets callers
// walk leaves and groups alike without asking which they have.
TEST(GroupObject, LeafQueriesAnswerTheLeafItself) {
  auto node = std::make_shared<GroupObject>();
  FakeContext view;
  EXPECT_EQ(node->layers(), GroupObjectList{node});
  EXPECT_EQ(node->deepLayers(), GroupObjectList{node});
  EXPECT_EQ(node->collapsedLayers(), GroupObjectList{node});
  EXPECT_EQ(node->deepActiveLayers(), GroupObjectList{node});
  EXPECT_TRUE(node->deepSelectedLayersInContext(&view).empty());
  // Without a context nothing counts as selected, and the call must accept null.
  EXPECT_FALSE(node->isHighlightedInContext(nullptr));
  view.selected = {node};
  EXPECT_TRUE(node->isHighlightedInContext(&view));
  EXPECT_TRUE(node->areAllHighlightedInContext(&view));
  EXPECT_EQ(node->deepSelectedLayersInContext(&view), GroupObjectList{node});
  node->setIsActive(false);
  EXPECT_TRUE(node->deepActiveLayers().empty());
  // A leaf contains itself even in the shallow search. A group differs: it does not count itself
  // among its contents.
  EXPECT_TRUE(node->containsLayer(node.get(), false));
  EXPECT_FALSE(node->containsLayer(leaf("x").get(), true));
}

// A level counts the steps up to the topmost group, which is itself 0: top and nested are 1, deep
// is 2. A leaf without a parent still answers 1, as if it stood directly in a root, while a group
// without a parent answers 0.
TEST(GroupObject, Levels) {
  auto alone = leaf("alone");
  auto top = leaf("top");
  auto deep = leaf("deep");
  auto nested = group("nested", {deep});
  auto root = group("root", {top, nested});
  EXPECT_EQ(alone->level(), 1);
  EXPECT_EQ(top->level(), 1);
  EXPECT_EQ(nested->level(), 1);
  EXPECT_EQ(deep->level(), 2);
  EXPECT_EQ(root->level(), 0);
  EXPECT_EQ(std::make_shared<GroupRoot>()->level(), 0);
}

TEST(GroupObject, CenterForDocSizeSetsTheAnchor) {
  auto node = std::make_shared<GroupObject>();
  node->centerForDocSize(QSizeF(300, 101));
  // Half of each side, unrounded: 300 / 2 = 150 and 101 / 2 = 50.5.
  EXPECT_EQ(node->anchor(), QPointF(150, 50.5));
}

TEST(GroupObject, CachingFlagIsClassWide) {
  EXPECT_FALSE(GroupObject::isCaching());
  GroupObject::setIsCaching(true);
  // New objects, groups included, see the value set through the class, since one flag serves them
  // all.
  EXPECT_TRUE(leaf("a")->isCaching());
  EXPECT_TRUE(std::make_shared<LayerGroup>()->isCaching());
  // The flag outlives this test, so it must be put back or later tests in the same process would
  // start with caching on.
  GroupObject::setIsCaching(false);
  EXPECT_FALSE(GroupObject::isCaching());
}

// The bare base class has an empty box, so even the origin is outside it. Its icon, redraw frame
// and file functions likewise give the empty answer.
TEST(GroupObject, BareNodeIsNeverHit) {
  auto node = std::make_shared<GroupObject>();
  for (QPointF p : {QPointF(0, 0), QPointF(-1, 2), QPointF(0.5, 0.5)}) {
    EXPECT_FALSE(node->isPointInObject(p, 1.0));
    EXPECT_FALSE(node->isPointOnObject(p, 1.0));
  }
  EXPECT_EQ(node->boundingBox(), QRectF());
  EXPECT_EQ(node->redrawFrame(), QRectF());
  EXPECT_TRUE(node->iconWithSize(QSizeF(32, 32)).isNull());
  EXPECT_FALSE(node->archiveToPath("/tmp/never", false));
  EXPECT_EQ(GroupObject::unarchiveFromPath("/tmp/never", nullptr), nullptr);
}

// The node's own rules, seen through a group (which keeps them) over a box.
TEST(GroupObject, OutlineBandTable) {
  // The outline is a band just inside the box, 1 / zoom document points wide, so it stays one
  // screen point wide. At zoom 0.5 it is 2 wide: x = 8.5 lies 1.5 from the right edge and is on
  // it, while at zoom 1 it is not. At 0.25 it is 4 wide, which reaches the middle of an 8 by 8
  // box. In no case is a point on the outline without being in the object.
  struct Case {
    QRectF box;
    QPointF point;
    double zoom;
    bool in, on;
  } cases[] = {
      {{0, 0, 10, 10}, {0.5, 5}, 1, true, true},
      {{0, 0, 10, 10}, {5, 5}, 1, true, false},
      {{0, 0, 10, 10}, {10, 5}, 1, false, false},  // maximum edges are outside
      {{0, 0, 10, 10}, {0, 0}, 1, true, true},
      {{0, 0, 10, 10}, {9.5, 9.5}, 1, true, true},
      {{0, 0, 10, 10}, {8.5, 5}, 1, true, false},
      {{0, 0, 10, 10}, {8.5, 5}, 0.5, true, true},  // 2 points wide at half size
      {{0, 0, 10, 10}, {5, 5}, 0.25, true, false},
      {{0, 0, 10, 10}, {3.9, 5}, 0.25, true, true},
      {{0, 0, 8, 8}, {4, 4}, 0.25, true, true},  // the band covers the whole box
      {{0, 0, 10, 10}, {1.5, 5}, 2, true, false},
      {{0, 0, 10, 10}, {0.4, 5}, 2, true, true},
      {{0, 0, 10, 10}, {-0.1, 5}, 1, false, false},
      {{0, 0, 10, 10}, {0.5, 5}, 0, true, false},  // no zoom: no band
  };
  for (const Case& c : cases) {
    // With a single child the group's box is that child's box, so each case sets the tested box
    // directly.
    auto g = group("g", {placed("box", c.box.x(), c.box.y(), c.box.width(), c.box.height())});
    SCOPED_TRACE(testing::Message() << "point " << c.point.x() << "," << c.point.y() << " zoom " << c.zoom);
    EXPECT_EQ(g->isPointInObject(c.point, c.zoom), c.in);
    EXPECT_EQ(g->isPointOnObject(c.point, c.zoom), c.on);
  }
}

TEST(GroupObject, BoundsHandleTable) {
  // Handles are numbered row by row from the smallest y, three to a row: 0 to 2, 3 to 5, 6 to 8.
  // Number 4 would be the centre, which has none, so (50, 25) gives -1. The reach is 4 / zoom on
  // each axis, limit included: (104, 54) hits 8 at zoom 1, (103, 50) misses at zoom 2 where the
  // reach is 2, and (107, 43) hits at 0.5 where it is 8.
  struct Case {
    QRectF box;
    QPointF point;
    double zoom;
    int handle;
  } cases[] = {
      {{0, 0, 100, 50}, {0, 0}, 1, 0},       {{0, 0, 100, 50}, {50, 0}, 1, 1},
      {{0, 0, 100, 50}, {100, 0}, 1, 2},     {{0, 0, 100, 50}, {0, 25}, 1, 3},
      {{0, 0, 100, 50}, {50, 25}, 1, -1},    {{0, 0, 100, 50}, {100, 25}, 1, 5},
      {{0, 0, 100, 50}, {0, 50}, 1, 6},      {{0, 0, 100, 50}, {50, 50}, 1, 7},
      {{0, 0, 100, 50}, {100, 50}, 1, 8},    {{0, 0, 100, 50}, {104, 54}, 1, 8},
      {{0, 0, 100, 50}, {104.5, 50}, 1, -1}, {{0, 0, 100, 50}, {102, 52}, 2, 8},
      {{0, 0, 100, 50}, {103, 50}, 2, -1},   {{0, 0, 100, 50}, {107, 43}, 0.5, 8},
      {{0, 0, 100, 50}, {-3, 28}, 1, 3},     {{10, 20, 30, 40}, {40, 60}, 1, 8},
      {{10, 20, 30, 40}, {25, 20}, 1, 1},
      {{0, 0, 4, 4}, {0.5, 0.5}, 1, 0},  // within reach of 0, 1 and 3: the lowest wins
      {{0, 0, 4, 4}, {3.5, 3.5}, 1, 0},
      {{0, 0, 100, 50}, {0, 0}, 0, -1},
  };
  for (const Case& c : cases) {
    auto g = group("g", {placed("box", c.box.x(), c.box.y(), c.box.width(), c.box.height())});
    SCOPED_TRACE(testing::Message() << "point " << c.point.x() << "," << c.point.y() << " zoom " << c.zoom);
    // In the 4 by 4 box the point (3.5, 3.5) is nearest to handle 8 but also within reach of 0,
    // which wins. At zoom 0 no handle is found at all.
    EXPECT_EQ(g->boundsKnobAtPoint(c.point, c.zoom), c.handle);
  }
}

// Drawn in document coordinates (y upwards) onto an image: the handles are
// dark grey squares of 8 screen points with a black shadow to the lower right.
TEST(GroupObject, DrawsEightHandlesWithShadows) {
  // Two zooms show that the handles keep their size on screen while the box grows.
  for (double zoom : {1.0, 2.0}) {
    SCOPED_TRACE(zoom);
    auto g = group("g", {placed("box", 10, 10, 40, 20)});
    QImage image(200, 200, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    // 100 document points high, the view magnifies by zoom, y upwards.
    painter.translate(0, 100 * zoom);
    // The negative factor turns y upwards, with document y = 100 at the image's top row and y = 0
    // just below its last row at zoom 2.
    painter.scale(zoom, -zoom);
    g->drawKnobsWithZoom(painter, zoom);
    painter.end();
    // Turns a document point into a pixel the way the painter does: at zoom 2, (10, 30) becomes x
    // = 20 and y = (100 - 30) * 2 = 140.
    auto at = [&](double x, double y) { return image.pixel(int(x * zoom), int((100 - y) * zoom)); };
    const QRgb grey = qRgb(85, 85, 85);
    for (QPointF h : {QPointF(10, 10), QPointF(30, 10), QPointF(50, 10), QPointF(10, 20), QPointF(50, 20),
                      QPointF(10, 30), QPointF(30, 30), QPointF(50, 30)})
      EXPECT_EQ(at(h.x(), h.y()), grey) << h.x() << "," << h.y();
    EXPECT_EQ(at(30, 20), qRgb(255, 255, 255));  // the centre has no handle
    // The shadow shows past the square's right and lower edges.
    const double edge = 4 / zoom;
    // Half a handle is 4 pixels at either zoom. For the handle at (50, 30) and zoom 1 this reads
    // pixel (55, 75), just outside the lower right corner, where only the shadow can be. The next
    // check reads (44, 64), outside the upper left corner, which must stay white.
    EXPECT_EQ(image.pixel(int((50 + edge) * zoom) + 1, int((100 - 30 + edge) * zoom) + 1), qRgb(0, 0, 0));
    EXPECT_EQ(image.pixel(int((50 - edge) * zoom) - 2, int((100 - 30 - edge) * zoom) - 2), qRgb(255, 255, 255));
  }
}

TEST(GroupObject, RemoveFromSupergroupTakesOnlyTheDirectChild) {
  auto lonely = std::make_shared<GroupObject>();
  EXPECT_EQ(lonely->removeFromSupergroup(), nullptr);

  auto deep = leaf("deep");
  auto nested = group("nested", {deep});
  auto root = group("root", {nested});
  // The weak pointer lets the test see when the last owner lets go without being an owner itself.
  std::weak_ptr<GroupObject> watch = deep;
  GroupRoot* parent = deep->supergroup();
  // The returned pointer matters: once the group has dropped the node and deep is reset, it alone
  // keeps the node alive.
  std::shared_ptr<GroupObject> kept = deep->removeFromSupergroup();
  deep.reset();
  ASSERT_TRUE(kept);
  EXPECT_EQ(nested->count(), 0u);
  EXPECT_EQ(root->count(), 1u);
  // The link may stay because the old group is still alive here; a node that must know whether it
  // is really in a group has to ask the group.
  EXPECT_EQ(kept->supergroup(), parent);  // the old link stays
  kept.reset();
  EXPECT_TRUE(watch.expired());
}

TEST(GroupObject, ArchiveKeepsOriginAndNameAndReadsActiveAndOpen) {
  auto node = std::make_shared<GroupObject>();
  node->setName("clouds");
  node->setAnchor(QPointF(12.25, -7.5));
  // Both flags are set away from their defaults, so reading back true and false shows that they
  // come from the defaults and not from the archive.
  node->setIsActive(false);
  node->collapse(true, false);
  const auto data = Archiver::archivedDataWithRootObject(node);
  ASSERT_FALSE(data.empty());
  auto back = Unarchiver::unarchiveObjectWithData<GroupObject>(data);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->name(), "clouds");
  EXPECT_EQ(back->anchor(), QPointF(12.25, -7.5));
  EXPECT_TRUE(back->isActive());
  EXPECT_FALSE(back->isCollapsed());
  EXPECT_EQ(back->supergroup(), nullptr);

  // Every proper prefix is tried, the empty one included, so a stream cut inside any field must
  // give null and not a half-filled node.
  for (size_t n = 0; n < data.size(); ++n)
    EXPECT_EQ(Unarchiver::unarchiveObjectWithData<GroupObject>({data.begin(), data.begin() + n}), nullptr) << n;
}

// A child archived without its group has no parent when read back.
TEST(GroupObject, ParentIsWrittenOnlyWithTheGroup) {
  auto child = leaf("child");
  auto root = group("root", {child});
  // The child in memory still points to root. Only the link in the archive is left out, because
  // root is not part of what is written.
  auto back = Unarchiver::unarchiveObjectWithData<GroupObject>(Archiver::archivedDataWithRootObject(child));
  ASSERT_TRUE(back);
  EXPECT_EQ(back->supergroup(), nullptr);
}
