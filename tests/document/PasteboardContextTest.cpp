// The pasteboard context of the groups: which objects a copy takes, who owns
// it, when the owner writes its data, and groups put on the pasteboard and
// read back, as copies and as references to the live objects.
#include <QClipboard>
#include <QGuiApplication>
#include <gtest/gtest.h>

#include "TreeTestSupport.h"
#include "document/layers/LayerGroup.h"
#include "document/objects/GroupRoot.h"
#include "platform/Archiver.h"
#include "platform/NotificationCenter.h"
#include "platform/Pasteboard.h"

using namespace treetest;
using Names = std::vector<std::string>;

namespace {

// An archivable list of nodes: the root object of the copied selection.
class NodeList : public Archivable {
 public:
  GroupObjectList objects;
  void encodeWithCoder(Archiver& coder) const override { coder.encodeObjects(objects); }
  bool initWithCoder(Unarchiver& coder) override {
    objects = coder.decodeObjects<GroupObject>();
    return !coder.failed();
  }
};

const std::string kCopyType = "ClipGroupType";
const std::string kRefType = "ClipGroupReferenceType";

// A kind of group whose class side writes the context's objects in two
// forms, archived and as references, the way the real kinds do.
class ClipGroup : public GroupRoot {
 public:
  class Side : public GroupRoot::ClassSide {
   public:
    void flushPBContents() override {
      ++flushes;
      if (GroupRoot::context() && GroupRoot::pasteboard()) writeCopy(*GroupRoot::pasteboard());
      GroupRoot::ClassSide::flushPBContents();
    }
    void pasteboardProvideDataForType(Pasteboard& pb, const std::string& type) override {
      if (GroupRoot::contextOwner() != this) return;
      if (type == kCopyType) writeCopy(pb);
      if (type == kRefType) {
        PlistValue refs{PlistValue::Array{}};
        for (const auto& o : GroupRoot::pbSelection()) refs.addObject(Pasteboard::referenceForObject(o));
        pb.setPropertyList(refs, kRefType);
      }
    }
    GroupObjectList objectFromPasteboard(Pasteboard& pb) override {
      auto data = pb.dataForType(kCopyType);
      if (!data) return {};
      auto list = Unarchiver::unarchiveObjectWithData<NodeList>(*data);
      return list ? list->objects : GroupObjectList{};
    }
    GroupObjectList objectRefFromPasteboard(Pasteboard& pb) override {
      GroupObjectList out;
      auto refs = pb.propertyListForType(kRefType);
      if (!refs) return out;
      for (const auto& r : refs->asArray())
        if (auto o = Pasteboard::objectForReference<GroupObject>(r.asString())) out.push_back(o);
      return out;
    }
    bool canInitWithPasteboard(Pasteboard& pb) override { return pb.hasType(kCopyType); }
    int flushes = 0;

   private:
    void writeCopy(Pasteboard& pb) {
      auto list = std::make_shared<NodeList>();
      list->objects = GroupRoot::pbSelection();
      pb.setData(Archiver::archivedDataWithRootObject(list), kCopyType);
    }
  };

  ClipGroup() = default;

  static Side& side() {
    static Side* s = new Side;
    return *s;
  }
  ClassSide& groupClass() const override { return side(); }

 protected:
  std::shared_ptr<GroupRoot> copyWithoutChildren() const override {
    return std::shared_ptr<GroupRoot>(new ClipGroup(*this));
  }
  ClipGroup(const ClipGroup& other) : GroupRoot(other) {}
};

}  // namespace

OV_REGISTER_ARCHIVABLE(NodeList, 0)
OV_REGISTER_ARCHIVABLE(ClipGroup, 0, GroupRoot, GroupObject)

namespace {

// What a document posts before it changes ("MayChange") or when it closes ("DocDied").
void post(const std::string& name, const Document* document) {
  NotificationCenter::defaultCenter().postNotificationName(name, document);
}

class PasteboardContext : public testing::Test {
 protected:
  void SetUp() override {
    n1 = leaf("n1"), n2 = leaf("n2"), a = placed("a", 0, 0, 10, 10), b = leaf("b");
    nested = group("nested", {n1, n2});
    root = group("root", {a, nested, b});
    view = std::make_shared<FakeContext>(documentA());
  }
  void TearDown() override { GroupRoot::unlisten(); }

  // Declares the kind's types on the clipboard and sets the context, as the
  // object lists do for a copy.
  void copyFrom(GroupRoot& group, GroupRoot::ClassSide& owner, const std::vector<std::string>& types) {
    Pasteboard::generalPasteboard().declareTypes(types, &owner);
    group.setPBContext(view, &Pasteboard::generalPasteboard());
  }

  std::shared_ptr<TransformObject> n1, n2, a, b;
  std::shared_ptr<LayerGroup> nested, root;
  std::shared_ptr<FakeContext> view;
};

}  // namespace

TEST_F(PasteboardContext, WhichObjectsACopyTakes) {
  struct Case {
    const char* from;
    GroupObjectList selected;
    Names taken;
  } cases[] = {
      {"root", {a, b}, {"a", "b"}},
      {"root", {a, n1, n2}, {"a", "nested", "n1", "n2"}},
      {"root", {n1}, {}},  // only part of a group, and nothing else
      {"nested", {n1, n2}, {"nested"}},  // a nested group selected as a whole goes as a group
      {"nested", {n2}, {"n2"}},
      {"root", {}, {"root", "a", "nested", "n1", "n2", "b"}},  // nothing selected: every active object
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.from << " " << testing::PrintToString(names(c.selected)));
    view->selected = c.selected;
    GroupRoot& from = std::string(c.from) == "root" ? static_cast<GroupRoot&>(*root) : *nested;
    copyFrom(from, LayerGroup::classSide(), {"LayerGroupType"});
    EXPECT_EQ(names(GroupRoot::pbSelection()), c.taken);
    EXPECT_EQ(GroupRoot::context(), view);
    EXPECT_EQ(GroupRoot::pasteboard(), &Pasteboard::generalPasteboard());
    EXPECT_EQ(GroupRoot::contextOwner(), &LayerGroup::classSide());
  }
  view->selected = {};
  b->setIsActive(false);
  nested->setIsActive(false);
  copyFrom(*root, LayerGroup::classSide(), {"LayerGroupType"});
  EXPECT_EQ(names(GroupRoot::pbSelection()), (Names{"root", "a"}));
}

TEST_F(PasteboardContext, OwnerIsTheKindOfTheCopiedGroup) {
  auto plain = group<GroupRoot>("plain", {leaf("x")});
  copyFrom(*plain, GroupRoot::classSide(), {"X"});
  EXPECT_EQ(GroupRoot::contextOwner(), &GroupRoot::classSide());
  copyFrom(*root, LayerGroup::classSide(), {"LayerGroupType"});  // one context for every kind
  EXPECT_EQ(GroupRoot::contextOwner(), &LayerGroup::classSide());
  EXPECT_NE(&LayerGroup::classSide(), &GroupRoot::classSide());
}

TEST_F(PasteboardContext, ANilContextKeepsTheRest) {
  view->selected = {a};
  copyFrom(*root, LayerGroup::classSide(), {"LayerGroupType"});
  Pasteboard other;
  root->setPBContext(nullptr, &other);
  EXPECT_EQ(GroupRoot::context(), nullptr);
  EXPECT_EQ(GroupRoot::pasteboard(), &other);
  EXPECT_EQ(names(GroupRoot::pbSelection()), (Names{"a"}));
  post("MayChange", documentA());  // no context: nothing to flush
  EXPECT_EQ(GroupRoot::pasteboard(), &other);
  GroupRoot::unlisten();
  EXPECT_EQ(GroupRoot::pasteboard(), nullptr);
  EXPECT_TRUE(GroupRoot::pbSelection().empty());
  EXPECT_EQ(GroupRoot::contextOwner(), nullptr);
}

TEST_F(PasteboardContext, OnlyTheContextsDocumentFlushes) {
  auto clip = std::make_shared<ClipGroup>();
  clip->addLayer(a);
  view->selected = {a};
  ClipGroup::side().flushes = 0;
  copyFrom(*clip, ClipGroup::side(), {kCopyType, kRefType});
  post("MayChange", documentB());
  post("DocDied", documentB());
  post("DidChange", documentA());
  GroupRoot::flushPasteboard(Notification{"MayChange", nullptr, {}});
  EXPECT_EQ(ClipGroup::side().flushes, 0);
  EXPECT_EQ(GroupRoot::context(), view);

  post("MayChange", documentA());  // a job starts on the copy's document
  EXPECT_EQ(ClipGroup::side().flushes, 1);
  EXPECT_EQ(GroupRoot::context(), nullptr);
  EXPECT_EQ(GroupRoot::contextOwner(), nullptr);
  EXPECT_EQ(GroupRoot::pasteboard(), nullptr);
  EXPECT_TRUE(GroupRoot::pbSelection().empty());

  // The copy is what the objects were before the change.
  a->setName("changed");
  a->setCenterPoint(QPointF(500, 500));
  auto pasted = ClipGroup::side().objectFromPasteboard(Pasteboard::generalPasteboard());
  ASSERT_EQ(pasted.size(), 1u);
  EXPECT_EQ(pasted[0]->name(), "a");
  EXPECT_EQ(pasted[0]->boundingBox(), QRectF(0, 0, 10, 10));
  EXPECT_NE(pasted[0], a);
  EXPECT_TRUE(ClipGroup::side().canInitWithPasteboard(Pasteboard::generalPasteboard()));

  post("MayChange", documentA());  // the context has ended: no more flushing
  EXPECT_EQ(ClipGroup::side().flushes, 1);
}

TEST_F(PasteboardContext, ClosingTheDocumentFlushesToo) {
  auto clip = std::make_shared<ClipGroup>();
  clip->setName("clip");
  clip->addLayer(a);
  ClipGroup::side().flushes = 0;
  copyFrom(*clip, ClipGroup::side(), {kCopyType});
  // A second copy in another view replaces the first; only its document counts.
  auto other = std::make_shared<FakeContext>(documentB());
  Pasteboard::generalPasteboard().declareTypes({kCopyType}, &ClipGroup::side());
  clip->setPBContext(other, &Pasteboard::generalPasteboard());
  post("DocDied", documentA());
  EXPECT_EQ(ClipGroup::side().flushes, 0);
  post("DocDied", documentB());
  EXPECT_EQ(ClipGroup::side().flushes, 1);
  EXPECT_EQ(names(ClipGroup::side().objectFromPasteboard(Pasteboard::generalPasteboard())), (Names{"clip", "a"}));
}

TEST_F(PasteboardContext, NewPasteboardIsAnnounced) {
  std::vector<const void*> announced;
  int tag;
  NotificationCenter::defaultCenter().addObserver(&tag, "NewPasteboard", nullptr,
                                                  [&](const Notification& n) { announced.push_back(n.object); });
  Pasteboard drag;
  drag.declareTypes({"LayerGroupType"}, &LayerGroup::classSide());
  root->setPBContext(view, &drag);
  EXPECT_EQ(announced, (std::vector<const void*>{&drag}));
  GroupRoot::unlisten();
  EXPECT_EQ(announced, (std::vector<const void*>{&drag, &drag}));
  NotificationCenter::defaultCenter().removeObserver(&tag);
}

TEST_F(PasteboardContext, GroupsGoOnThePasteboardAndComeBack) {
  auto clip = std::make_shared<ClipGroup>();
  clip->setName("clip");
  for (const auto& o : root->layers()) clip->addLayer(o);
  view->selected = {a, n1, n2};
  copyFrom(*clip, ClipGroup::side(), {kCopyType, kRefType});
  Pasteboard& pb = Pasteboard::generalPasteboard();

  // Read on demand, while the context holds.
  auto copies = ClipGroup::side().objectFromPasteboard(pb);
  EXPECT_EQ(names(copies), (Names{"a", "nested", "n1", "n2"}));
  auto nestedCopy = std::dynamic_pointer_cast<LayerGroup>(copies[1]);
  ASSERT_TRUE(nestedCopy);
  EXPECT_EQ(names(nestedCopy->deepLayers()), (Names{"nested", "n1", "n2"}));
  for (const auto& child : nestedCopy->layers()) EXPECT_EQ(child->supergroup(), nestedCopy.get());
  EXPECT_EQ(copies[2], nestedCopy->layers()[0]);  // one object, archived once
  EXPECT_EQ(nestedCopy->supergroup(), nullptr);  // its parent was not copied
  for (const auto& c : copies) EXPECT_FALSE(clip->containsLayer(c.get(), true));

  auto refs = ClipGroup::side().objectRefFromPasteboard(pb);
  EXPECT_EQ(refs, (GroupObjectList{a, nested, n1, n2}));  // the very objects

  // Another application takes the clipboard: the context ends, and what
  // was written stays readable only while it was ours.
  QGuiApplication::clipboard()->setText("elsewhere");
  EXPECT_EQ(GroupRoot::context(), nullptr);
  EXPECT_TRUE(ClipGroup::side().objectFromPasteboard(pb).empty());
}

TEST_F(PasteboardContext, ReferencesToObjectsThatWentResolveToNothing) {
  auto clip = std::make_shared<ClipGroup>();
  auto temporary = leaf("temporary");
  clip->addLayer(temporary);
  clip->addLayer(a);
  view->selected = {temporary, a};
  copyFrom(*clip, ClipGroup::side(), {kRefType});
  Pasteboard& pb = Pasteboard::generalPasteboard();
  ASSERT_TRUE(pb.dataForType(kRefType));  // written now, read later
  GroupRoot::unlisten();
  clip->removeLayer(temporary.get(), false);
  view->selected.clear();
  std::weak_ptr<GroupObject> watch = temporary;
  temporary.reset();
  ASSERT_TRUE(watch.expired());
  EXPECT_EQ(ClipGroup::side().objectRefFromPasteboard(pb), GroupObjectList{a});

  // References another process wrote name nothing here.
  pb.declareTypes({kRefType}, nullptr);
  PlistValue foreign{PlistValue::Array{}};
  std::string mine = Pasteboard::referenceForObject(a);
  mine[0] = mine[0] == 'f' ? 'e' : 'f';
  foreign.addObject(mine);
  foreign.addObject(std::to_string(reinterpret_cast<uintptr_t>(a.get())));
  pb.setPropertyList(foreign, kRefType);
  EXPECT_TRUE(ClipGroup::side().objectRefFromPasteboard(pb).empty());
}

TEST_F(PasteboardContext, ANewDeclarationEndsThePendingCopy) {
  view->selected = {a};
  copyFrom(*root, LayerGroup::classSide(), {"LayerGroupType"});
  Pasteboard::generalPasteboard().declareTypes({"SelGroupType"}, nullptr);
  EXPECT_EQ(GroupRoot::context(), nullptr);

  // A private pasteboard that goes away ends the copy made on it.
  {
    Pasteboard drag;
    drag.declareTypes({"LayerGroupType"}, &LayerGroup::classSide());
    root->setPBContext(view, &drag);
    EXPECT_EQ(GroupRoot::pasteboard(), &drag);
  }
  EXPECT_EQ(GroupRoot::pasteboard(), nullptr);
  EXPECT_EQ(GroupRoot::context(), nullptr);
}

TEST_F(PasteboardContext, TheBaseKindWritesAndReadsNothing) {
  GroupRoot::ClassSide& base = GroupRoot::classSide();
  view->selected = {a};
  copyFrom(*group<GroupRoot>("plain", {leaf("x")}), base, {"X"});
  Pasteboard& pb = Pasteboard::generalPasteboard();
  EXPECT_EQ(pb.dataForType("X"), std::nullopt);
  EXPECT_TRUE(base.objectFromPasteboard(pb).empty());
  EXPECT_TRUE(base.objectRefFromPasteboard(pb).empty());
  EXPECT_FALSE(base.canInitWithPasteboard(pb));
  EXPECT_EQ(base.draggingSourceOperationMaskForLocal(true), 5);
  EXPECT_EQ(base.draggingSourceOperationMaskForLocal(false), 1);
  EXPECT_FALSE(base.ignoreModifierKeysWhileDragging());
  EXPECT_EQ(LayerGroup::classSide().draggingSourceOperationMaskForLocal(true), 5);
  post("MayChange", documentA());  // the base only ends the context
  EXPECT_EQ(GroupRoot::context(), nullptr);
}
