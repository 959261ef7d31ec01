// The entry tree of an action set in memory: names, order, paths, merges,
// the file-type registry and the data the kinds carry.
#include <gtest/gtest.h>

#include "actionmanager/ActionEntry.h"
#include "actionmanager/BundleEntry.h"
#include "actionmanager/EngineEntry.h"
#include "actionmanager/LayerEntry.h"
#include "actionmanager/MarqueeEntry.h"
#include "ActionManagerTestSupport.h"
#include "document/layers/Layer.h"
#include "document/selections/Marquee.h"
#include "platform/BitmapImageRep.h"
#include "raster/OBitmap.h"

using namespace amtest;

namespace {

// Reads the names in the folder's own order without sorting them, so a comparison with the result
// checks the order as well as the content.
std::vector<std::string> namesOf(const ObjMgrDirectory& folder) {
  std::vector<std::string> names;
  for (const auto& entry : folder.entries()) names.push_back(entry->name());
  return names;
}

TEST(ObjMgrEntry, NewEntryHasEmptyNameAndRootPath) {
  auto entry = std::make_shared<ObjMgrEntry>();
  EXPECT_EQ(entry->name(), "");
  EXPECT_EQ(entry->fullPath(), "/");
  auto top = folderNamed("Basic");
  // The entry is still nameless when it is added. The name set afterwards must show up in the
  // path, so the path cannot be fixed at the time of adding. The top folder's own name, Basic, is
  // not part of it.
  top->addEntry(entry);
  entry->setName("Soft");
  EXPECT_EQ(entry->fullPath(), "/Soft");
  auto blurs = folderNamed("Blurs");
  top->addEntry(blurs);
  // The entry is not removed from the first folder beforehand. Adding it here has to detach it
  // there, or two folders would list the same entry.
  blurs->addEntry(entry);
  EXPECT_EQ(entry->fullPath(), "/Blurs/Soft");
  // The climb goes from Soft through Blurs to the folder that has no parent.
  EXPECT_EQ(entry->absoluteRoot(), top);
  // Moving it took it out of the first folder.
  EXPECT_EQ(namesOf(*top), (std::vector<std::string>{"Blurs"}));
}

// The base itself is tried first, then base-1, base-2 and so on, and the first free name wins.
// With Soft and Soft-2 present the gap is filled by Soft-1. With Soft-1 alone the plain Soft is
// still free. The comparison is case-sensitive, so soft does not block Soft.
TEST(ObjMgrEntry, UniqueNames) {
  struct Case {
    std::vector<std::string> present;
    std::string base;
    std::string expected;
  };
  const Case cases[] = {
      {{}, "Soft", "Soft"},
      {{"Soft"}, "Soft", "Soft-1"},
      {{"Soft", "Soft-2"}, "Soft", "Soft-1"},
      {{"Soft", "Soft-1", "Soft-2"}, "Soft", "Soft-3"},
      {{"Soft-1"}, "Soft", "Soft"},
      // The counter goes onto the base, never onto an earlier candidate.
      {{"Soft", "Soft-1", "Soft-1-1"}, "Soft", "Soft-2"},
      {{"soft"}, "Soft", "Soft"},
  };
  for (const auto& c : cases) {
    auto folder = folderNamed("f");
    for (const auto& name : c.present) folder->addEntry(entryNamed(name));
    // The starting name x occurs in no case, so it cannot influence the search.
    auto entry = entryNamed("x");
    EXPECT_EQ(entry->setUniqueNameInRoot(c.base, folder.get()), c.expected) << c.base;
    EXPECT_EQ(entry->name(), c.expected);
    EXPECT_EQ(entry->root(), nullptr) << "a unique name does not add the entry";
  }
  // Its own name in its own folder is kept; a nil folder holds nothing.
  auto folder = folderNamed("f");
  // Soft is taken here, but by the asking entry itself. If the search counted the entry as its own
  // rival, each repeated call would rename it, here to Soft-1.
  auto soft = entryNamed("Soft");
  folder->addEntry(soft);
  EXPECT_EQ(soft->setUniqueNameInRoot("Soft", folder.get()), "Soft");
  EXPECT_EQ(entryNamed("y")->setUniqueNameInRoot("Soft", nullptr), "Soft");
}

// Capitals sort before small letters, so Zeta comes before alpha, and Soft and soft are two
// different children at opposite ends of the list.
TEST(ObjMgrDirectory, ChildrenSortCaseSensitivelyAfterAddAndRename) {
  auto folder = folderNamed("f");
  for (const char* name : {"alpha", "Zeta", "soft", "Soft", "beta"}) folder->addEntry(entryNamed(name));
  EXPECT_EQ(namesOf(*folder), (std::vector<std::string>{"Soft", "Zeta", "alpha", "beta", "soft"}));
  // The rename is done on the entry and not through the folder, which still has to restore its
  // order: beta stood fourth and must move to the front as Alpha.
  folder->entryNamed("beta")->setName("Alpha");
  EXPECT_EQ(namesOf(*folder), (std::vector<std::string>{"Alpha", "Soft", "Zeta", "alpha", "soft"}));
}

// addEntry does not make names unique, so two children of different kinds can share one name.
// Lookup and removal by name then both act on the first match.
TEST(ObjMgrDirectory, LookupRemoveAndEqualNames) {
  auto folder = folderNamed("f");
  auto engine = entryNamed<EngineEntry>("Soft");
  auto action = entryNamed<ActionEntry>("Soft");
  folder->addEntry(engine);
  folder->addEntry(action);
  // The one that sorts first (insertion order among equals).
  EXPECT_EQ(folder->entryNamed("Soft"), engine);
  EXPECT_EQ(folder->entryNamed("soft"), nullptr);
  // Removing null must leave the folder as it is. The lookup further down would fail if a child
  // had gone with it.
  folder->removeEntry(nullptr);
  // One call takes out one match. The engine entry goes, and the action entry of the same name
  // becomes the one that lookup finds.
  folder->removeEntryNamed("Soft");
  EXPECT_EQ(folder->entryNamed("Soft"), action);
  // A removed entry has no folder any more.
  EXPECT_EQ(engine->root(), nullptr);
  // Without a folder the path falls back to the bare slash, although the entry is still called
  // Soft.
  EXPECT_EQ(engine->fullPath(), "/");
  EXPECT_EQ(action->root(), folder);
}

// Schemes 0 and 1 keep both children by renaming the incoming one, 2 replaces the old child, and 3
// refuses the newcomer when the name is taken. Values outside this range add nothing, even without
// a clash: scheme 7 leaves just Other in the folder.
TEST(ObjMgrDirectory, MergeSchemes) {
  struct Case {
    int scheme;
    // When true the folder already holds a child called Soft, otherwise one called Other.
    bool clash;
    // The expected answer of mergeEntry, which must also agree with whether the incoming entry
    // ends up with this folder as its root.
    bool added;
    // Listed in sorted order, because the folder sorts its children: Other comes before Soft.
    std::vector<std::string> names;
  };
  const Case cases[] = {
      {0, true, true, {"Soft", "Soft-1"}},  {1, true, true, {"Soft", "Soft-1"}},
      {2, true, true, {"Soft"}},            {3, true, false, {"Soft"}},
      {3, false, true, {"Other", "Soft"}},  {7, false, false, {"Other"}},
      {-1, true, false, {"Soft"}},          {0, false, true, {"Other", "Soft"}},
  };
  for (const auto& c : cases) {
    auto folder = folderNamed("f");
    auto old = entryNamed(c.clash ? "Soft" : "Other");
    folder->addEntry(old);
    auto incoming = entryNamed("Soft");
    EXPECT_EQ(folder->mergeEntry(incoming, c.scheme), c.added) << "scheme " << c.scheme;
    EXPECT_EQ(namesOf(*folder), c.names) << "scheme " << c.scheme;
    // Checks both directions: an accepted entry points to the folder, and a refused one must not
    // keep a link to a folder that does not list it.
    EXPECT_EQ(incoming->root() == folder, c.added);
    if (c.scheme == 2) {
      EXPECT_EQ(old->root(), nullptr) << "the replaced child left the folder";
    }
  }
}

// The question is answered upwards along the parents and includes the entry itself, so leaf is a
// descendant of leaf, sub and top, while top is not one of sub.
TEST(ObjMgrEntry, DescendantsAndCopies) {
  auto top = folderNamed("top");
  auto sub = folderNamed("sub");
  auto leaf = entryNamed("leaf");
  top->addEntry(sub);
  sub->addEntry(leaf);
  EXPECT_TRUE(leaf->isDescendantOf(leaf.get()));
  EXPECT_TRUE(leaf->isDescendantOf(top.get()));
  EXPECT_TRUE(sub->isDescendantOf(sub.get()));
  EXPECT_FALSE(top->isDescendantOf(sub.get()));
  EXPECT_FALSE(sub->isDescendantOf(leaf.get()));
  // A folder's copy keeps the name, has no parent and leaves the children
  // with their own folder.
  auto copy = std::dynamic_pointer_cast<ObjMgrDirectory>(sub->copy());
  // copy() answers the base type. The cast succeeds only if the copy is still a folder.
  ASSERT_TRUE(copy);
  EXPECT_EQ(copy->name(), "sub");
  EXPECT_EQ(copy->root(), nullptr);
  EXPECT_EQ(leaf->root(), sub);
}

TEST(ObjMgrEntry, RegistryAndKinds) {
  ActionManager::initialize();
  const auto types = ObjMgrEntry::registeredFileTypes();
  // Counting to exactly one catches a type that was registered twice as well as one that is
  // missing.
  for (const char* type : {"omx3", "ovengine", "ovaction", "ovmarquee", "ovlayer"})
    EXPECT_EQ(std::count(types.begin(), types.end(), type), 1) << type;
  struct Case {
    const char* path;
    const char* kind;  // "" for no entry
  };
  const Case cases[] = {{"/a/Blurs.omx3", "ObjMgrDirectory"}, {"Soft.ovaction", "ActionEntry"},
                        {"x/Crop.ovengine", "EngineEntry"},   {"Sel.ovmarquee", "MarqueeEntry"},
                        {"L.ovlayer", "LayerEntry"},          {"notes.txt", ""},
                        {"Soft.OVACTION", ""},                {"noext", ""}};
  for (const auto& c : cases) {
    // None of these files is created here, so the kind has to come from the path's extension. The
    // match is case-sensitive, which is why Soft.OVACTION gives no entry.
    auto entry = ObjMgrEntry::newWithFile(c.path);
    EXPECT_EQ(ObjMgrEntry::couldInitWithFile(c.path), *c.kind != 0) << c.path;
    if (!*c.kind) {
      EXPECT_EQ(entry, nullptr) << c.path;
      continue;
    }
    ASSERT_TRUE(entry) << c.path;
    EXPECT_EQ(ClassRegistry::shared().nameOf(*entry), c.kind);
    // The name is the last path component without its extension: x/Crop.ovengine gives Crop.
    EXPECT_EQ(entry->name(), std::filesystem::path(c.path).stem().string());
  }
  // The fixed answers of each kind.
  auto bundle = std::make_shared<BundleEntry>();
  EXPECT_FALSE(bundle->isLeaf());
  // The class name is what turns a bundle entry into a leaf. The same object answered no just
  // before.
  bundle->setBundleClassName(std::string("Convolution"));
  EXPECT_TRUE(bundle->isLeaf());
  EXPECT_FALSE(bundle->isDirectory());
  EXPECT_FALSE(bundle->hasPhysicalRepresentation());
  // This is the extension that newWithFile turns into a directory entry, yet the bundle entry
  // itself is neither a directory nor present on disk.
  EXPECT_EQ(bundle->fileExtension(), "omx3");
  EXPECT_TRUE(folderNamed("f")->isDirectory());
  EXPECT_EQ(std::make_shared<MarqueeEntry>()->fileExtension(), "ovmarquee");
  EXPECT_EQ(std::make_shared<LayerEntry>()->fileExtension(), "ovlayer");
  EXPECT_TRUE(std::make_shared<LayerEntry>()->hasPhysicalRepresentation());
  EXPECT_FALSE(std::make_shared<ObjMgrEntry>()->hasPhysicalRepresentation());
  // Images of the application's resources.
  EXPECT_FALSE(folderNamed("f")->icon().isNull());
  EXPECT_FALSE(std::make_shared<MarqueeEntry>()->icon().isNull());
  EXPECT_FALSE(std::make_shared<LayerEntry>()->icon().isNull());
  // Without a class name the entry still has to offer an icon, but there is no preview picture to
  // go with it.
  auto pseudo = std::make_shared<BundleEntry>();
  EXPECT_FALSE(pseudo->icon().isNull()) << "UnknownModule";
  EXPECT_TRUE(pseudo->previewIcon().isNull());
}

TEST(ObjMgrEntry, NamesThatCouldLeaveTheirFolderAreRefused) {
  // The explicit length keeps the zero byte inside the string. Built from the plain literal it
  // would end after the a and be a valid name. Dots are refused at the front, while a.b and x..
  // pass.
  for (const std::string& bad : std::vector<std::string>{"", ".", "..", "../x", "a/b", ".hidden", std::string("a\0b", 3), "/"})
    EXPECT_FALSE(ObjMgrEntry::isValidName(bad)) << bad;
  for (const std::string& good : std::vector<std::string>{"Soft", "Soft-1", "a.b", "x..", "Gaussian Sharpen", "é"})
    EXPECT_TRUE(ObjMgrEntry::isValidName(good)) << good;
}

TEST(EngineEntry, DataIsTitledWithTheEntryName) {
  modules();
  auto entry = entryNamed<ActionEntry>("Mine");
  // An entry without data still has a description, the empty dictionary, whereas data() answers
  // null and must be checked by the caller.
  EXPECT_EQ(entry->description(), "{}");
  EXPECT_EQ(entry->data(), nullptr);
  auto data = ActionData::engineDataForRootName("Convolution");
  // The title differs from the entry's name on purpose, so that the overwriting done by setData
  // can be seen.
  data->setTitle("Other");
  entry->setData(data);
  EXPECT_EQ(entry->name(), "Mine");
  EXPECT_EQ(entry->dataReference()->title(), "Mine");
  EXPECT_EQ(data->title(), "Other") << "the entry keeps its own copy";
  // The title is not set once and left. A later rename has to reach the stored data too.
  entry->setName("Renamed");
  EXPECT_EQ(entry->dataReference()->title(), "Renamed");
  // data() answers a copy.
  auto copy = entry->data();
  // dataReference() gives the entry's own object and data() a separate one, so edits to the latter
  // do not reach the entry.
  copy->setTitle("Changed");
  EXPECT_EQ(entry->dataReference()->title(), "Renamed");
  EXPECT_NE(entry->description().find("Renamed"), std::string::npos);
  // A copy of the entry carries its own data, titled with its own name.
  auto twin = std::dynamic_pointer_cast<ActionEntry>(entry->copy());
  ASSERT_TRUE(twin);
  ASSERT_TRUE(twin->dataReference());
  EXPECT_NE(twin->dataReference(), entry->dataReference());
  // If both entries shared one data object, this rename would also retitle the original's data to
  // Twin.
  twin->setName("Twin");
  EXPECT_EQ(entry->dataReference()->title(), "Renamed");
  entry->clearDynamicData();
  EXPECT_EQ(entry->description(), "{}");
  // Edit counting.
  entry->incInEdit();
  EXPECT_TRUE(entry->isInEdit());
  entry->decInEdit();
  EXPECT_FALSE(entry->isInEdit());
}

TEST(EngineEntry, EntriesFromDictionaryText) {
  modules();
  auto action = ActionData::engineDataForRootName("Convolution");
  action->setTitle("Edges");
  // The text is made from the data itself, so this is a round trip: the data's title comes back as
  // the entry's name, and the kind of data decides the class of the entry.
  auto fromAction = EngineEntry::entryWithDescriptionString(action->description(), true);
  ASSERT_TRUE(fromAction);
  EXPECT_TRUE(std::dynamic_pointer_cast<ActionEntry>(fromAction));
  EXPECT_TRUE(std::dynamic_pointer_cast<ActionData>(fromAction->dataReference()));
  EXPECT_EQ(fromAction->name(), "Edges");
  // A modifier's parameters give an engine entry with plain engine data.
  auto modifier = EngineData::engineDataForRootName("Rescale");
  modifier->setTitle("Half");
  // Guards the case below. If Rescale counted as action data, the plain branch would not be tested
  // at all.
  ASSERT_FALSE(modifier->isActionData());
  auto fromModifier = EngineEntry::entryWithDescriptionString(modifier->description(), true);
  ASSERT_TRUE(fromModifier);
  EXPECT_FALSE(std::dynamic_pointer_cast<ActionEntry>(fromModifier));
  EXPECT_FALSE(std::dynamic_pointer_cast<ActionData>(fromModifier->dataReference()));
  EXPECT_EQ(fromModifier->name(), "Half");
  // Data of a module that is not loaded counts as action data.
  EXPECT_TRUE(EngineData::engineDataFromDescription("{ ModuleName = Missing; ActionTitle = M; }")->isActionData());
  // A title that would leave the folder makes no entry.
  for (const char* title : {"../evil", "a/b", ".hidden", ""}) {
    // The same action gave an entry when titled Edges, so the title alone is the reason for the
    // null result.
    action->setTitle(title);
    EXPECT_EQ(EngineEntry::entryWithDescriptionString(action->description(), true), nullptr) << title;
  }
}

TEST(EngineEntry, ArchivedEntriesForgetTheirEditCount) {
  modules();
  auto folder = folderNamed("top");
  auto entry = entryNamed<ActionEntry>("Kept");
  entry->setData(ActionData::engineDataForRootName("Convolution"));
  // Raised before archiving and not lowered again. Otherwise the zero count after reading would
  // prove nothing.
  entry->incInEdit();
  folder->addEntry(entry);
  // The archive starts at the folder, so the entry's link to its parent is part of the round trip.
  auto bytes = Archiver::archivedDataWithRootObject(folder);
  ASSERT_FALSE(bytes.empty());
  auto read = Unarchiver::unarchiveObjectWithData<ObjMgrDirectory>(bytes);
  ASSERT_TRUE(read);
  // Stops the test before front(), which is undefined on an empty vector.
  ASSERT_EQ(read->entries().size(), 1u);
  auto back = std::dynamic_pointer_cast<ActionEntry>(read->entries().front());
  ASSERT_TRUE(back);
  EXPECT_FALSE(back->isInEdit());
  EXPECT_EQ(back->name(), "Kept");
  // The parent is the folder just read, not the original one that is still in memory.
  EXPECT_EQ(back->root(), read);
  ASSERT_TRUE(back->dataReference());
  // The two data objects are distinct, so their contents are compared and not their pointers.
  EXPECT_TRUE(back->dataReference()->isEqual(*entry->dataReference()));
}

TEST(DocElmEntry, ReadsOnlyItsOwnKindOfElement) {
  const std::string dir = testsupport::makeTempDir("elm");
  auto rep = BitmapImageRep::initWithBitmapDataPlanes(nullptr, 4, 3, 8, 4, true, false, NSDeviceRGBColorSpace);
  ASSERT_TRUE(rep);
  // The bitmap's contents are moved out of rep, which must not be used after this line.
  auto layer = Layer::initWithBitmap(std::make_shared<OBitmap>(std::move(*rep)), nullptr);
  ASSERT_TRUE(layer);
  layer->setName("Background");
  ASSERT_TRUE(Archiver::archiveRootObjectToFile(layer, dir + "/L.ovlayer"));
  auto layerEntry = std::make_shared<LayerEntry>();
  EXPECT_TRUE(layerEntry->setupFromFile(dir + "/L.ovlayer"));
  ASSERT_TRUE(layerEntry->docElement());
  EXPECT_EQ(layerEntry->docElement()->name(), "Background");
  EXPECT_TRUE(layerEntry->archiveToFile(dir + "/copy.ovlayer"));
  // A layer file read as a selection gives no element, still YES.
  auto marqueeEntry = std::make_shared<MarqueeEntry>();
  // The result of setupFromFile does not tell whether an element was read. Callers have to look at
  // docElement().
  EXPECT_TRUE(marqueeEntry->setupFromFile(dir + "/L.ovlayer"));
  EXPECT_EQ(marqueeEntry->docElement(), nullptr);
  // With no element to write the call fails, and it must not leave an empty file behind.
  EXPECT_FALSE(marqueeEntry->archiveToFile(dir + "/none.ovmarquee"));
  EXPECT_FALSE(std::filesystem::exists(dir + "/none.ovmarquee"));
  // Damaged bytes read as nothing.
  writeText(dir + "/bad.ovlayer", "not an archive");
  auto bad = std::make_shared<LayerEntry>();
  // Treated like a file of the wrong kind: the call succeeds and the element is null.
  EXPECT_TRUE(bad->setupFromFile(dir + "/bad.ovlayer"));
  EXPECT_EQ(bad->docElement(), nullptr);
}

}  // namespace
