// Groups: children order, copies and filtered copies, subtree queries,
// moving objects between groups, drawing order and the archive of trees.
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

#include <algorithm>

#include "TreeTestSupport.h"
#include "document/layers/LayerGroup.h"
#include "document/objects/GroupRoot.h"
#include "platform/Archiver.h"

using namespace treetest;
using Names = std::vector<std::string>;

// Indexes 0 to 3 insert before the child now at that place, with 3 being the end. A negative or
// too large index appends instead of failing.
TEST(GroupRoot, InsertionIndexTable) {
  struct Case {
    int index;
    Names order;
  } cases[] = {
      {0, {"new", "a", "b", "c"}}, {1, {"a", "new", "b", "c"}},  {2, {"a", "b", "new", "c"}},
      {3, {"a", "b", "c", "new"}}, {-1, {"a", "b", "c", "new"}}, {99, {"a", "b", "c", "new"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    auto root = group("root", {leaf("a"), leaf("b"), leaf("c")});
    auto added = leaf("new");
    root->insertLayer(added, c.index);
    EXPECT_EQ(names(root->layers()), c.order);
    // Inserting also sets the child's parent link, so callers do not set it themselves.
    EXPECT_EQ(added->supergroup(), root.get());
  }
  auto root = group("root", {leaf("a")});
  root->addLayer(leaf("z"));
  EXPECT_EQ(names(root->layers()), (Names{"a", "z"}));
  EXPECT_EQ(root->indexOfLayer(root->layers()[1].get()), 1);
  // An object that is not a direct child gives -1, the value insertLayer() takes to mean the end,
  // so check it before passing it on.
  EXPECT_EQ(root->indexOfLayer(leaf("stranger").get()), -1);
}

// Inserting changes the child's parent link but leaves the old group's list alone, so here both
// groups list the node. Whoever moves an object has to remove it from the old group first.
TEST(GroupRoot, InsertingDoesNotRemoveFromTheOtherGroup) {
  auto moving = leaf("m");
  auto first = group("first", {moving});
  auto second = group("second", {});
  second->insertLayer(moving, 0);
  EXPECT_EQ(first->count(), 1u);
  EXPECT_EQ(moving->supergroup(), second.get());
}

TEST(GroupRoot, NeverInsertsAGroupIntoItsOwnSubtree) {
  auto inner = group("inner", {leaf("a")});
  auto outer = group("outer", {inner});
  // Accepting this would make outer its own descendant: the recursive walks would never end, and
  // the two groups would keep each other alive. The call is ignored, as is adding a group to
  // itself or adding null.
  inner->addLayer(outer);
  outer->addLayer(outer);
  EXPECT_EQ(inner->count(), 1u);
  EXPECT_EQ(outer->count(), 1u);
  EXPECT_EQ(outer->supergroup(), nullptr);
  outer->addLayer(nullptr);
  EXPECT_EQ(outer->count(), 1u);
}

TEST(GroupRoot, RemoveShallowAndDeep) {
  auto deep = leaf("deep");
  auto top = leaf("top");
  auto nested = group("nested", {deep});
  auto root = group("root", {top, nested});
  auto stranger = leaf("stranger");
  // The result tells whether something was removed. For a stranger, or for a deeper node without
  // the deep flag, the tree stays as it was.
  EXPECT_FALSE(root->removeLayer(stranger.get(), true));
  EXPECT_FALSE(root->removeLayer(deep.get(), false));
  EXPECT_EQ(nested->count(), 1u);
  EXPECT_TRUE(root->containsLayer(deep.get(), true));
  EXPECT_FALSE(root->containsLayer(deep.get(), false));
  // The search covers what is below the group and not the group itself, even when deep.
  EXPECT_FALSE(root->containsLayer(root.get(), true));
  EXPECT_TRUE(root->removeLayer(deep.get(), true));
  EXPECT_EQ(nested->count(), 0u);
  // Removal does not clear the parent link, so supergroup() alone is no proof of membership;
  // containsLayer() is.
  EXPECT_EQ(deep->supergroup(), nested.get());  // keeps its old link
  EXPECT_TRUE(root->removeLayer(top.get(), false));
  EXPECT_EQ(names(root->layers()), (Names{"nested"}));
}

TEST(GroupRoot, LinksToAGroupThatWentAwayAreCleared) {
  auto child = leaf("child");
  auto removed = leaf("removed");
  auto made = std::shared_ptr<GroupRoot>();
  {
    // The group lives only in this block while the three nodes outlive it, each linked in a
    // different way: still a child, removed but keeping its link, and told its parent without
    // being inserted. So a dying group must reach every node that points to it and not just its
    // children.
    auto root = group("root", {child, removed});
    made = std::make_shared<LayerGroup>(root.get());  // told its parent, never inserted
    root->removeLayer(removed.get(), false);
    ASSERT_EQ(removed->supergroup(), root.get());
  }
  EXPECT_EQ(child->supergroup(), nullptr);
  EXPECT_EQ(removed->supergroup(), nullptr);
  EXPECT_EQ(made->supergroup(), nullptr);
  EXPECT_EQ(child->level(), 1);
  // With the link cleared this returns null instead of calling into the destroyed group.
  EXPECT_EQ(child->removeFromSupergroup(), nullptr);
}

TEST(GroupRoot, DeepCopyGivesChildrenTheCopyAsParent) {
  auto nested = group("nested", {leaf("n1"), leaf("n2")});
  auto root = group("root", {leaf("a"), nested});
  root->collapse(true, false);
  // Gives the source a parent, so that the copy's null parent shows the link was not copied.
  auto holder = group("holder", {root});
  auto copy = std::dynamic_pointer_cast<LayerGroup>(root->copy());
  ASSERT_TRUE(copy);
  EXPECT_EQ(copy->supergroup(), nullptr);
  EXPECT_TRUE(copy->isCollapsed());
  // The walk lists a group before its children, and the starting group comes first.
  EXPECT_EQ(names(copy->deepLayers()), (Names{"root", "a", "nested", "n1", "n2"}));
  for (const auto& child : copy->layers()) EXPECT_EQ(child->supergroup(), copy.get());
  // The nested groups are checked as well: their children must point to the copied group, not to
  // the original one.
  auto nestedCopy = std::dynamic_pointer_cast<LayerGroup>(copy->layers()[1]);
  ASSERT_TRUE(nestedCopy);
  for (const auto& child : nestedCopy->layers()) EXPECT_EQ(child->supergroup(), nestedCopy.get());
  // Nothing is shared with the source.
  for (const auto& o : copy->deepLayers()) EXPECT_FALSE(root->containsLayer(o.get(), true));
  auto plainCopy = group<GroupRoot>("plain", {leaf("x")})->copy();
  // A copy keeps the class of its source: a plain GroupRoot does not turn into a LayerGroup, nor
  // the other way round.
  EXPECT_EQ(typeid(*plainCopy), typeid(GroupRoot));
}

TEST(GroupRoot, CopyTreeWithFilterTable) {
  auto a = leaf("a"), b = leaf("b"), n1 = leaf("n1"), n2 = leaf("n2");
  auto nested = group("nested", {n1, n2});
  auto root = group("root", {a, nested, b});
  // A node is kept only if it is in the filter itself and so is each group between it and the
  // root. The root is implied: {a, b} is enough to get root, a and b. A group left without
  // children is dropped, so {nested} leaves the root empty too and there is no copy at all.
  struct Case {
    GroupObjectList filter;
    Names kept;  // deepLayers of the copy; empty: no copy
  } cases[] = {
      {{a, b}, {"root", "a", "b"}},
      {{nested, n2}, {"root", "nested", "n2"}},
      {{nested, n1, n2, b}, {"root", "nested", "n1", "n2", "b"}},
      {{n1}, {}},      // inside a group that is not in the filter
      {{nested}, {}},  // a group of which nothing is kept
      {{root}, {}},
      {{}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(names(c.filter)));
    auto copy = root->copyTreeWithFilter(c.filter);
    if (c.kept.empty()) {
      EXPECT_EQ(copy, nullptr);
      continue;
    }
    ASSERT_TRUE(copy);
    EXPECT_EQ(names(copy->deepLayers()), c.kept);
    EXPECT_EQ(copy->supergroup(), nullptr);
    for (const auto& o : copy->deepLayers()) {
      // The kept nodes are copies; the source tree must not share one with the result.
      EXPECT_FALSE(root->containsLayer(o.get(), true));
      // The copied root is the one node without a parent, so it is left out of this check. For the
      // others the link must lead to a group that really lists them.
      if (o != copy) {
        EXPECT_TRUE(o->supergroup() && o->supergroup()->indexOfLayer(o.get()) >= 0);
      }
    }
    EXPECT_TRUE(std::dynamic_pointer_cast<LayerGroup>(copy));
  }
}

TEST(GroupRoot, SelectionQueries) {
  auto a = leaf("a"), n1 = leaf("n1"), n2 = leaf("n2"), b = leaf("b");
  auto nested = group("nested", {n1, n2});
  auto root = group("root", {a, nested, b});
  FakeContext view;
  // A nested group counts as selected only when all its children are, and is then listed before
  // them. The root is never listed, even when everything in it is selected. highlighted asks for
  // at least one selected node at any depth, allHighlighted for all of them.
  struct Case {
    GroupObjectList selected;
    Names deepSelected;
    bool highlighted, allHighlighted;
    // Index of the first direct child with something selected in it, or -1. With n1 selected that
    // is 1, the place of nested, although nested is only partly selected.
    int minIndex;
  } cases[] = {
      {{}, {}, false, false, -1},
      {{n1}, {}, true, false, 1},  // a partly selected group gives nothing
      {{n1, n2}, {"nested", "n1", "n2"}, true, false, 1},
      {{a, b}, {"a", "b"}, true, false, 0},
      {{b}, {"b"}, true, false, 2},
      {{a, n1, n2, b}, {"a", "nested", "n1", "n2", "b"}, true, true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(names(c.selected)));
    view.selected = c.selected;
    EXPECT_EQ(names(root->deepSelectedLayersInContext(&view)), c.deepSelected);
    EXPECT_EQ(root->isHighlightedInContext(&view), c.highlighted);
    EXPECT_EQ(root->areAllHighlightedInContext(&view), c.allHighlighted);
    EXPECT_EQ(root->minSelectedIndexInContext(&view), c.minIndex);
    EXPECT_EQ(names(root->selectionInContext(&view)), c.deepSelected);  // a root has no parent
  }
  view.selected = {n1, n2};
  // A wholly selected group with a parent stands for its contents, so only the group is given.
  // When it is partly selected, its selected children are given instead.
  EXPECT_EQ(names(nested->selectionInContext(&view)), (Names{"nested"}));
  view.selected = {n1};
  EXPECT_EQ(names(nested->selectionInContext(&view)), (Names{"n1"}));  // the group is not whole
  auto empty = group("empty", {});
  EXPECT_FALSE(empty->isHighlightedInContext(&view));
  // An empty group has no unselected child, yet it must not count as fully selected.
  EXPECT_FALSE(empty->areAllHighlightedInContext(&view));
  EXPECT_FALSE(root->isHighlightedInContext(nullptr));
}

TEST(GroupRoot, ActiveAndCollapsedWalks) {
  auto a = leaf("a"), n1 = leaf("n1"), n2 = leaf("n2");
  auto nested = group("nested", {n1, n2});
  auto root = group("root", {a, nested});
  EXPECT_EQ(names(root->deepLayers()), (Names{"root", "a", "nested", "n1", "n2"}));

  n1->setIsActive(false);
  n2->setIsActive(false);
  EXPECT_FALSE(nested->isActive());  // every child inactive, whatever its own flag
  // An inactive group is left out together with everything below it.
  EXPECT_EQ(names(root->deepActiveLayers()), (Names{"root", "a"}));
  root->setIsActive(false);
  EXPECT_FALSE(root->isActive());
  EXPECT_TRUE(root->deepActiveLayers().empty());
  // Setting a group's flag also sets its subtree: n1 and n2 were switched off one by one and are
  // listed again now.
  root->setIsActive(true);
  EXPECT_EQ(names(root->deepActiveLayers()), (Names{"root", "a", "nested", "n1", "n2"}));
  // The group's own flag starts as true, but without an active child the group is inactive.
  EXPECT_FALSE(group("empty", {})->isActive());

  nested->collapse(true, false);
  // A collapsed group is still listed; only the nodes inside it are left out.
  EXPECT_EQ(names(root->collapsedLayers()), (Names{"root", "a", "nested"}));
  root->collapse(true, true);
  EXPECT_TRUE(nested->isCollapsed());
  EXPECT_EQ(names(root->collapsedLayers()), (Names{"root"}));
  // With false as the second argument only root itself opens, and nested stays collapsed.
  root->collapse(false, false);
  EXPECT_TRUE(nested->isCollapsed());
  EXPECT_TRUE(root->canBeNested());
  EXPECT_TRUE(root->isNested());
  EXPECT_FALSE(group("empty", {})->isNested());
  // A group is described by its children in brackets, and its own name does not appear.
  EXPECT_EQ(root->description(), "(a, (n1, n2))");
}

TEST(GroupRoot, BoundingBoxIsTheUnionAndRecalcTakesItsCorner) {
  auto root = group("root", {placed("a", 0, 0, 100, 50), placed("b", 80, 40, 100, 50),
                             std::make_shared<GroupObject>(),  // the zero box adds nothing
                             group("empty", {})});
  // The boxes span x from 0 to 180 and y from 0 to 90, where b ends at 80 + 100 and 40 + 50.
  EXPECT_EQ(root->boundingBox(), QRectF(0, 0, 180, 90));
  auto far = group("far", {placed("c", 20, 30, 5, 5), placed("d", 40, 10, 5, 5)});
  // Here x runs from 20 (c) to 45 (d) and y from 10 (d) to 35 (c), so the corner (20, 10) belongs
  // to neither child. recalc() moves the group's anchor there.
  EXPECT_EQ(far->boundingBox(), QRectF(20, 10, 25, 25));
  far->recalc();
  EXPECT_EQ(far->anchor(), QPointF(20, 10));
  EXPECT_EQ(group("empty", {})->boundingBox(), QRectF());
}

namespace {
// Records the order children are drawn in.
class DrawnObject : public TransformObject {
 public:
  DrawnObject(std::vector<std::string>* log, const std::string& name) : log_(log) { setName(name); }
  void drawAtZoom(QPainter&, double zoom, const QRectF&, DocumentQuery*) override {
    // The zoom is logged as a whole number, so one entry such as "n0@2" shows both the order and
    // that the zoom reached the nested child unchanged.
    log_->push_back(name() + "@" + std::to_string(static_cast<int>(zoom)));
  }

 private:
  // Not owned: the vector must outlive the objects that write to it.
  std::vector<std::string>* log_;
};
}  // namespace

TEST(GroupRoot, DrawsTheBottomFirst) {
  std::vector<std::string> log;
  auto nested = group("nested", {std::make_shared<DrawnObject>(&log, "n0"), std::make_shared<DrawnObject>(&log, "n1")});
  auto root = group("root", {std::make_shared<DrawnObject>(&log, "0"), nested, std::make_shared<DrawnObject>(&log, "2")});
  QImage image(4, 4, QImage::Format_ARGB32);
  QPainter painter(&image);
  root->drawAtZoom(painter, 2.0, QRectF(0, 0, 4, 4), nullptr);
  // Index 0 is the topmost child, so drawing runs from the last index down and later strokes cover
  // earlier ones. A group is drawn in its place in that order, with its own children reversed in
  // the same way.
  EXPECT_EQ(log, (Names{"2@2", "n1@2", "n0@2", "0@2"}));
}

TEST(GroupRoot, MovingObjectsBetweenGroups) {
  auto a = leaf("a"), b = leaf("b"), c = leaf("c");
  auto source = group("source", {a, b});
  auto inner = group("inner", {c});
  auto target = group("target", {leaf("t0"), leaf("t1")});
  FakeContext from(documentA()), to(documentB());

  // The objects come from different places: a is in source, while inner has no parent at all, and
  // both must arrive.
  GroupRoot::moveLayers({a, inner}, &from, target.get(), &to, 1);
  EXPECT_EQ(from.mayChange, 1);
  EXPECT_EQ(to.mayChange, 1);
  EXPECT_EQ(names(source->layers()), (Names{"b"}));
  // The index is that of the first object; the others follow it in the order given, so a lands at
  // 1 and inner at 2.
  EXPECT_EQ(names(target->layers()), (Names{"t0", "a", "inner", "t1"}));
  EXPECT_EQ(a->supergroup(), target.get());
  // The target context gets one call per moved object, and a group is passed with its whole
  // subtree. The source context gets none.
  ASSERT_EQ(to.madeActive.size(), 2u);
  EXPECT_EQ(names(to.madeActive[1]), (Names{"inner", "c"}));
  EXPECT_TRUE(from.madeActive.empty());

  // Here -1 means that nothing is inserted, unlike in insertLayer(), where it appends. The local b
  // keeps the node alive after source lets go of it.
  GroupRoot::moveLayers({b}, &from, target.get(), &to, -1);  // only removed
  EXPECT_EQ(source->count(), 0u);
  EXPECT_FALSE(target->containsLayer(b.get(), true));

  auto pasted = leaf("pasted");
  GroupRoot::addLayers({pasted}, target.get(), &to, 0);
  // Two moves and one addition make three: the target is told of a change even when the move only
  // removes.
  EXPECT_EQ(to.mayChange, 3);
  EXPECT_EQ(target->layers()[0], pasted);
  EXPECT_EQ(names(to.madeActive.back()), (Names{"pasted"}));
  GroupRoot::addLayers({leaf("ignored")}, target.get(), &to, -1);
  // Four objects after the first move plus the pasted one; the call with -1 added nothing.
  EXPECT_EQ(target->count(), 5u);
}

// Archives of trees.

namespace {

Names deepNames(const std::shared_ptr<GroupObject>& o) { return names(o->deepLayers()); }

// Checks the parent links at every depth. The reader has to rebuild them, and a wrong one would
// not show in the names.
void expectParentsAreTheirGroups(const std::shared_ptr<GroupRoot>& root) {
  for (const auto& child : root->layers()) {
    EXPECT_EQ(child->supergroup(), root.get()) << child->name();
    if (auto g = std::dynamic_pointer_cast<GroupRoot>(child)) expectParentsAreTheirGroups(g);
  }
}

// A tree with what an archive could get wrong: a nested LayerGroup, a plain GroupRoot, negative
// coordinates, and flags set away from their defaults so that their loss can be seen.
std::shared_ptr<LayerGroup> sampleTree() {
  auto nested = group("nested", {placed("n1", 5, 6, 7, 8), placed("n2", -1, -2, 3, 4)});
  nested->collapse(true, false);
  auto root = group("root", {placed("a", 0, 0, 100, 50), nested, group<GroupRoot>("plain", {leaf("p")})});
  root->layers()[0]->setIsActive(false);
  // Gives the root an anchor taken from its children's boxes, which the round trip then compares.
  root->recalc();
  return root;
}

}  // namespace

TEST(GroupRoot, TreesRoundTripThroughTheArchive) {
  auto root = sampleTree();
  auto back = Unarchiver::unarchiveObjectWithData<GroupObject>(Archiver::archivedDataWithRootObject(root));
  // The tree is asked for as GroupObject, so the cast succeeds only if the archive named the
  // concrete class.
  auto tree = std::dynamic_pointer_cast<LayerGroup>(back);
  ASSERT_TRUE(tree);
  EXPECT_EQ(deepNames(tree), deepNames(root));
  EXPECT_EQ(tree->supergroup(), nullptr);
  EXPECT_EQ(tree->anchor(), root->anchor());
  EXPECT_EQ(tree->boundingBox(), root->boundingBox());
  expectParentsAreTheirGroups(tree);
  // Both walks use the same order, so index i is the same node in the source and in the tree read
  // back.
  const auto original = root->deepLayers(), read = tree->deepLayers();
  for (size_t i = 0; i < read.size(); ++i) {
    EXPECT_EQ(typeid(*read[i]), typeid(*original[i])) << i;
    EXPECT_TRUE(read[i]->isActive());  // flags are not stored
    EXPECT_FALSE(read[i]->isCollapsed());
    if (auto t = std::dynamic_pointer_cast<TransformObject>(read[i])) {
      // The matrices are compared through their text, which covers all the numbers it prints at
      // once.
      EXPECT_EQ(t->transform().description(),
                std::dynamic_pointer_cast<TransformObject>(original[i])->transform().description());
    }
  }
}

TEST(GroupRoot, NestedGroupArchivedAloneHasNoParent) {
  auto root = sampleTree();
  // nested has root as its parent in memory, but root is not in this archive, so the link must not
  // be written and must not pull the rest of the tree in.
  auto nested = std::dynamic_pointer_cast<GroupRoot>(root->layers()[1]);
  auto back = Unarchiver::unarchiveObjectWithData<GroupRoot>(Archiver::archivedDataWithRootObject(nested));
  ASSERT_TRUE(back);
  EXPECT_EQ(back->supergroup(), nullptr);
  EXPECT_EQ(deepNames(back), (Names{"nested", "n1", "n2"}));
  expectParentsAreTheirGroups(back);
}

TEST(GroupRoot, TruncatedTreeArchivesAnswerNil) {
  const auto data = Archiver::archivedDataWithRootObject(sampleTree());
  // The shorter streams end inside every part of the tree, nested groups included, and a partly
  // read tree must not come back. The loop stops at the first length that fails.
  for (size_t n = 0; n < data.size(); ++n)
    ASSERT_EQ(Unarchiver::unarchiveObjectWithData<GroupObject>({data.begin(), data.begin() + n}), nullptr) << n;
}

namespace {

// Writes a group whose children array holds something that is no node.
class MisleadingGroup : public GroupRoot {
 public:
  // Calls GroupObject's method and so passes over GroupRoot's, then writes an array of transforms
  // where the children belong. Reading is left to the inherited initWithCoder(), which has to
  // notice the wrong element class.
  void encodeWithCoder(Archiver& coder) const override {
    GroupObject::encodeWithCoder(coder);
    coder.encodeObjects(std::vector<std::shared_ptr<HVAffineTransform>>{std::make_shared<HVAffineTransform>()});
  }
};

}  // namespace

// The base classes are listed too, so the object can be asked for as GroupObject and the refusal
// comes from its children.
OV_REGISTER_ARCHIVABLE(MisleadingGroup, 0, GroupRoot, GroupObject)

TEST(GroupRoot, ArchivesOfTheWrongKindAnswerNil) {
  // A group's children must be nodes.
  auto misleading = std::make_shared<MisleadingGroup>();
  EXPECT_EQ(Unarchiver::unarchiveObjectWithData<GroupObject>(Archiver::archivedDataWithRootObject(misleading)),
            nullptr);
  // A transform is no node, a leaf is no group.
  EXPECT_EQ(Unarchiver::unarchiveObjectWithData<GroupObject>(
                Archiver::archivedDataWithRootObject(std::make_shared<HVAffineTransform>())),
            nullptr);
  EXPECT_EQ(Unarchiver::unarchiveObjectWithData<GroupRoot>(Archiver::archivedDataWithRootObject(leaf("a"))), nullptr);
  // The counterpart that must succeed: a LayerGroup is also a GroupRoot, so asking for the base
  // class is fine.
  EXPECT_TRUE(Unarchiver::unarchiveObjectWithData<GroupRoot>(Archiver::archivedDataWithRootObject(sampleTree())));

  // A class name the program does not know.
  auto data = Archiver::archivedDataWithRootObject(sampleTree());
  // The class name stands in the archive as plain text. Changing its last letter keeps the length,
  // so the stream stays well formed and only the lookup of the name can fail.
  const std::string known = "LayerGroup";
  auto at = std::search(data.begin(), data.end(), known.begin(), known.end());
  // Must stop the test if the name is not found, since the next line writes through the iterator.
  ASSERT_NE(at, data.end());
  at[known.size() - 1] = 'q';
  EXPECT_EQ(Unarchiver::unarchiveObjectWithData<GroupObject>(data), nullptr);
}

TEST(GroupRoot, ArchivesThatShareANodeBetweenGroupsAnswerNil) {
  // Built by hand: the same leaf in two groups, and twice in one.
  auto shared = leaf("shared");
  // insertLayer() and addLayer() accept a leaf that is already listed elsewhere, so such trees can
  // exist in memory. The leaf has only one parent link, which cannot match two places, so the
  // reader refuses the whole archive.
  auto first = group("first", {shared});
  auto second = group("second", {});
  second->insertLayer(shared, 0);
  auto root = group("root", {first, second});
  EXPECT_EQ(Unarchiver::unarchiveObjectWithData<GroupObject>(Archiver::archivedDataWithRootObject(root)), nullptr);
  auto twice = group("twice", {shared});
  // The same group lists the leaf twice. Its parent link would be right here, but a node may still
  // appear only once.
  twice->addLayer(shared);
  EXPECT_EQ(Unarchiver::unarchiveObjectWithData<GroupObject>(Archiver::archivedDataWithRootObject(twice)), nullptr);
}
