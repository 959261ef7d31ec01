// Action-set folders on disk: reading, lazy data, writing, renaming,
// deleting, the shelf file, and names that must not leave the set.
#include <gtest/gtest.h>

#include "ActionManagerTestSupport.h"
#include "actionmanager/ActionTree.h"
#include "actionmanager/BundleEntry.h"
#include "actionmanager/EngineEntry.h"

using namespace amtest;

namespace {

// The folder mixes what a tree should read with what it must leave alone. Tests build their own
// ActionTree on it and compare snapshots: of set for changes inside, of base to catch changes
// beside it as well.
struct SetFolder : ::testing::Test {
  void SetUp() override {
    modules();
    base = testsupport::makeTempDir("set");
    set = base / "Basic.omx3";
    writeAction(set / "Soft.ovaction", "Convolution", "Soft");
    writeAction(set / "Blurs.omx3" / "Wide.ovaction", "Convolution", "Wide");
    writeAction(set / "Blurs.omx3" / "Deep.omx3" / "Deeper.ovaction", "Convolution", "Deeper");
    // This folder lacks the .omx3 extension, so neither it nor the action inside may turn up as an
    // entry.
    writeAction(set / "plain" / "Hidden.ovaction", "Convolution", "Hidden");
    writeText(set / "notes.txt", "keep me");
    writeText(set / ".shelf", "{ VisibleRows = 2; }");
    // Lies just where the name "../outside" would lead from inside the set.
    writeText(base / "outside.ovaction", "outside");
  }
  fs::path base, set;
};

// Lists direct children only, in the tree's own order. An entry that is no folder gives an empty
// list.
std::vector<std::string> namesOf(const ObjMgrEntry& entry) {
  std::vector<std::string> names;
  if (auto folder = dynamic_cast<const ObjMgrDirectory*>(&entry))
    for (const auto& child : folder->entries()) names.push_back(child->name());
  return names;
}

// The first snapshot comes before the tree is built, so a change made by the constructor would
// show too.
TEST_F(SetFolder, ReadsEntriesAndLeavesEverythingElseAlone) {
  const auto before = snapshot(set);
  ActionTree tree(set.string());
  // Comparing the whole list fixes the order and also proves that plain, notes.txt and .shelf are
  // left out.
  EXPECT_EQ(namesOf(*tree.rootEntry()), (std::vector<std::string>{"Blurs", "Soft"}));
  auto wide = tree.entryWithFullPath("/Blurs/Wide");
  ASSERT_TRUE(wide);
  EXPECT_TRUE(std::dynamic_pointer_cast<ActionEntry>(wide));
  EXPECT_EQ(tree.entryWithFullPath("/Blurs/Deep/Deeper")->fullPath(), "/Blurs/Deep/Deeper");
  EXPECT_EQ(tree.entryWithFullPath("/plain/Hidden"), nullptr);
  EXPECT_EQ(tree.entryWithFullPath("/Nope"), nullptr);
  // The slash and the empty path both mean the root, and both give the very same object.
  EXPECT_EQ(tree.entryWithFullPath("/"), tree.rootEntry());
  EXPECT_EQ(tree.entryWithFullPath(""), tree.rootEntry());
  // Entries are looked up by names without extensions, while fullPathFor answers with the file
  // names, extensions included, relative to the set.
  EXPECT_EQ(tree.fullPathFor(wide.get()), "/Blurs.omx3/Wide.ovaction");
  EXPECT_EQ(tree.fileNameForObjectEntry(wide.get()), (set / "Blurs.omx3" / "Wide.ovaction").string());
  EXPECT_TRUE(tree.contains(wide.get()));
  EXPECT_FALSE(tree.contains(entryNamed("stray").get()));
  EXPECT_EQ(snapshot(set), before) << "reading changes nothing on disk";
}

// dataReference only looks and gives null while nothing is loaded; dataForEngineEntry loads on
// demand. Code that keeps an entry across a shelf write must ask for its data again.
TEST_F(SetFolder, DataLoadsLazilyAndEveryShelfWriteUnloadsIt) {
  ActionTree tree(set.string());
  auto soft = std::dynamic_pointer_cast<EngineEntry>(tree.entryWithFullPath("/Soft"));
  ASSERT_TRUE(soft);
  EXPECT_EQ(soft->dataReference(), nullptr);
  auto data = tree.dataForEngineEntry(soft.get());
  ASSERT_TRUE(data);
  EXPECT_EQ(data->title(), "Soft");
  EXPECT_TRUE(soft->dataReference());
  // Loads everything below the given entry, which is checked on an action two folders down.
  tree.recFetchObjectEntry(tree.rootEntry().get());
  auto deeper = std::dynamic_pointer_cast<EngineEntry>(tree.entryWithFullPath("/Blurs/Deep/Deeper"));
  EXPECT_TRUE(deeper->dataReference());
  // Even an empty dictionary counts as a shelf write, and the data goes at every depth, not just
  // at the top.
  ASSERT_TRUE(tree.writeShelf(PlistValue(PlistValue::Dictionary{})));
  EXPECT_EQ(soft->dataReference(), nullptr);
  EXPECT_EQ(deeper->dataReference(), nullptr);
  // An unreadable file holds nothing and runs nothing.
  writeText(set / "Broken.ovaction", "not a property list (");
  // The file was added after the tree was built, so the folder has to be read again before the
  // entry can be found.
  tree.loadTree();
  // The entry exists although its file cannot be parsed, since building the tree does not need the
  // contents. The failure shows on fetching, as false and null and not as an exception.
  auto broken = std::dynamic_pointer_cast<EngineEntry>(tree.entryWithFullPath("/Broken"));
  ASSERT_TRUE(broken);
  EXPECT_FALSE(tree.fetchObjectEntry(broken.get()));
  EXPECT_EQ(tree.dataForEngineEntry(broken.get()), nullptr);
}

// Two files that differ only in extension give two siblings with one name. Both are listed, but a
// path can reach just one of them.
TEST_F(SetFolder, EqualBaseNamesAndFoldersNamedLikeEntries) {
  writeAction(set / "Soft.ovengine", "Convolution", "Soft");
  ActionTree tree(set.string());
  const auto names = namesOf(*tree.rootEntry());
  EXPECT_EQ(std::count(names.begin(), names.end(), "Soft"), 2);
  // Lookups find the one that sorts first: the walker lists Soft.ovaction
  // before Soft.ovengine.
  EXPECT_TRUE(std::dynamic_pointer_cast<ActionEntry>(tree.entryWithFullPath("/Soft")));
}

// The entry object survives its renaming: soft is looked up once and goes on standing for the file
// under its new name.
TEST_F(SetFolder, WritesRenamesAndDeletes) {
  ActionTree tree(set.string());
  auto soft = std::dynamic_pointer_cast<EngineEntry>(tree.entryWithFullPath("/Soft"));
  // Loads the data while the entry still has its old name, so the later write has contents to
  // store and the title has to change from Soft to Gentle.
  tree.fetchObjectEntry(soft.get());
  // Renaming moves the file; writing then stores the new title.
  ASSERT_TRUE(tree.renameEntry("/Soft", "Gentle"));
  EXPECT_EQ(soft->name(), "Gentle");
  EXPECT_FALSE(fs::exists(set / "Soft.ovaction"));
  EXPECT_TRUE(fs::exists(set / "Gentle.ovaction"));
  ASSERT_TRUE(tree.writeObjectEntry(soft.get()));
  // Reads the file afresh, so the title checked is the one on disk and not the one in memory.
  EXPECT_EQ(EngineData::engineDataFromFile((set / "Gentle.ovaction").string())->title(), "Gentle");
  // Refusals change nothing.
  const auto before = snapshot(base);
  // Four grounds for refusal: the name is unchanged, a sibling has it, the entry does not exist,
  // or the entry is the root.
  EXPECT_FALSE(tree.renameEntry("/Gentle", "Gentle")) << "its own name";
  EXPECT_FALSE(tree.renameEntry("/Gentle", "Blurs")) << "a sibling's name";
  EXPECT_FALSE(tree.renameEntry("/Missing", "X"));
  EXPECT_FALSE(tree.renameEntry("/", "Top"));
  EXPECT_EQ(snapshot(base), before);
  EXPECT_EQ(soft->name(), "Gentle");
  // A folder renames with everything in it.
  ASSERT_TRUE(tree.renameEntry("/Blurs", "Soft Blurs"));
  EXPECT_TRUE(fs::exists(set / "Soft Blurs.omx3" / "Deep.omx3" / "Deeper.ovaction"));
  // Paths are made from the current names of the parents, so entries further down are found under
  // the new name at once.
  EXPECT_EQ(tree.entryWithFullPath("/Soft Blurs/Deep/Deeper")->name(), "Deeper");
  // Deleting removes the file and the entry.
  ASSERT_TRUE(tree.deleteEntry("/Soft Blurs/Deep"));
  EXPECT_FALSE(fs::exists(set / "Soft Blurs.omx3" / "Deep.omx3"));
  EXPECT_EQ(tree.entryWithFullPath("/Soft Blurs/Deep"), nullptr);
  EXPECT_FALSE(tree.deleteEntry("/")) << "the set itself is not deleted through its tree";
  // Files that are no entries outlast the renaming and deleting around them.
  EXPECT_TRUE(fs::exists(set / "notes.txt"));
  EXPECT_TRUE(fs::exists(set / "plain" / "Hidden.ovaction"));
}

// A BundleEntry put into the tree has no file behind it. Write and rename refuse it, while
// deleting the outer one succeeds purely in memory, so the snapshot must stay equal.
TEST_F(SetFolder, ModuleEntriesNeverReachTheDisk) {
  ActionTree tree(set.string());
  auto pseudo = std::make_shared<BundleEntry>();
  pseudo->setName("Untitled");
  auto leaf = std::make_shared<BundleEntry>();
  leaf->setName("Convolution");
  leaf->setBundleClassName(std::string("Convolution"));
  pseudo->addEntry(leaf);
  tree.rootEntry()->addEntry(pseudo);
  const auto before = snapshot(base);
  EXPECT_FALSE(tree.writeObjectEntry(pseudo.get()));
  EXPECT_FALSE(tree.renameEntry("/Untitled", "Other"));
  // The leaf is tried while its parent is still in the tree, so the refusal is about the leaf
  // itself and not about a path that is not found.
  EXPECT_FALSE(tree.deleteEntry("/Untitled/Convolution")) << "a module leaf inside a new action";
  EXPECT_TRUE(tree.deleteEntry("/Untitled")) << "a new action only leaves the tree";
  EXPECT_EQ(tree.entryWithFullPath("/Untitled"), nullptr);
  EXPECT_EQ(snapshot(base), before);
}

// Each name is tried through rename, write and delete. The snapshot covers base and not just set,
// because a name that climbs out would do its work there.
TEST_F(SetFolder, CraftedNamesAreRefusedAndNothingOutsideChanges) {
  ActionTree tree(set.string());
  const auto before = snapshot(base);
  // The length 3 is needed for the name with a zero byte: built from the literal alone, the string
  // would end after "x".
  for (const std::string& name : std::vector<std::string>{"../outside", "a/b", ".hidden", ".", "..", std::string("x\0y", 3), ""}) {
    EXPECT_FALSE(tree.renameEntry("/Soft", name)) << name;
    // An entry that got such a name some other way is never written.
    auto entry = entryNamed<ActionEntry>("tmp");
    // With data in place the write has something to store, so a refusal comes from the name and
    // not from missing contents.
    entry->setData(ActionData::engineDataForRootName("Convolution"));
    tree.rootEntry()->addEntry(entry);
    // Set directly on the entry after it has joined the tree, which passes by the checks in
    // renameEntry.
    entry->setName(name);
    EXPECT_FALSE(tree.writeObjectEntry(entry.get())) << name;
    // For the empty name this path is "/", the root, which is refused as well.
    EXPECT_FALSE(tree.deleteEntry("/" + name)) << name;
    // Takes the entry out again, so that each name is tried on a tree without leftovers from the
    // one before.
    tree.rootEntry()->removeEntry(entry.get());
  }
  auto folder = folderNamed("..");
  // A folder called ".." would resolve to the directory above the set, so folders need the same
  // check on writing as actions do.
  tree.rootEntry()->addEntry(folder);
  EXPECT_FALSE(tree.writeObjectEntry(folder.get()));
  EXPECT_EQ(snapshot(base), before);
  EXPECT_EQ(readText(base / "outside.ovaction"), "outside");
  // Hidden files inside the set do not become entries.
  writeAction(set / ".secret.ovaction", "Convolution", "secret");
  tree.loadTree();
  for (const auto& child : tree.rootEntry()->entries()) EXPECT_NE(child->name().front(), '.');
}

// A link named like a set folder is read as a folder, so the name check alone would let a write
// through it. The write has to look at where the file would really end up.
TEST_F(SetFolder, WritingFollowsNoLinkOutOfTheSet) {
  fs::create_directories(base / "elsewhere");
  // The link sits inside the set but its target lies beside it; a file written to Linked.omx3
  // would appear in elsewhere.
  fs::create_directory_symlink(base / "elsewhere", set / "Linked.omx3");
  ActionTree tree(set.string());
  auto linked = std::dynamic_pointer_cast<ObjMgrDirectory>(tree.entryWithFullPath("/Linked"));
  // Makes sure the link did become a folder entry; otherwise the refusal below would prove
  // nothing.
  ASSERT_TRUE(linked);
  auto entry = entryNamed<ActionEntry>("Escaped");
  entry->setData(ActionData::engineDataForRootName("Convolution"));
  linked->addEntry(entry);
  EXPECT_FALSE(tree.writeObjectEntry(entry.get()));
  EXPECT_FALSE(fs::exists(base / "elsewhere" / "Escaped.ovaction"));
}

// Building a tree on a .omx3 path that does not exist creates the folder and its shelf file right
// away, before any write is asked for.
TEST(ActionSet, ShelfFileRoundTripAndDefaults) {
  const fs::path base = testsupport::makeTempDir("shelf");
  const fs::path set = base / "New.omx3";
  ActionTree tree(set.string());
  // A new set is made with the application's default shelf.
  EXPECT_TRUE(fs::is_directory(set));
  ASSERT_TRUE(fs::exists(set / ".shelf"));
  EXPECT_EQ(readText(set / ".shelf"), readText(fs::path(ORVELLA_TEST_SOURCE_DIR) / "../resources/default.shelf"));
  EXPECT_TRUE(tree.rootEntry()->entries().empty());
  PlistValue shelf(PlistValue::Dictionary{});
  PlistValue boxes(PlistValue::Dictionary{});
  boxes.setObjectForKey("0", PlistValue(PlistValue::Array{"/Soft", "/Blurs/Wide"}));
  shelf.setObjectForKey("ShelfInfo", boxes);
  // Numbers and the frame go in as strings, so the value read back can be compared with the
  // original as a whole.
  shelf.setObjectForKey("OAMFrame", "10 20 500 300");
  shelf.setObjectForKey("VisibleRows", "3");
  shelf.setObjectForKey("HistoryWidth", "120");
  shelf.setObjectForKey("Selection", PlistValue(PlistValue::Array{"/Soft"}));
  ASSERT_TRUE(tree.writeShelf(shelf));
  auto read = tree.loadShelf();
  ASSERT_TRUE(read);
  EXPECT_EQ(*read, shelf);
  // Missing, damaged or not a dictionary: nil.
  writeText(set / ".shelf", "( a, b )");
  EXPECT_FALSE(tree.loadShelf());
  writeText(set / ".shelf", "{ broken ");
  EXPECT_FALSE(tree.loadShelf());
  fs::remove(set / ".shelf");
  EXPECT_FALSE(tree.loadShelf());
  // A set folder that went away is made again for its shelf.
  fs::remove_all(set);
  EXPECT_TRUE(tree.writeShelf(shelf));
  EXPECT_TRUE(fs::exists(set / ".shelf"));
}

// createDirectories takes a path relative to the set, makes the folders it lacks and returns the
// last one. Each part has to be a set folder.
TEST(ActionSet, CreateDirectoriesAndPathsThatAreNoSet) {
  const fs::path base = testsupport::makeTempDir("dirs");
  ActionTree tree((base / "S.omx3").string());
  auto made = tree.createDirectories("A.omx3/B.omx3");
  ASSERT_TRUE(made);
  EXPECT_EQ(made->fullPath(), "/A/B");
  EXPECT_TRUE(fs::is_directory(base / "S.omx3" / "A.omx3" / "B.omx3"));
  // The existing folder comes back as the same object, so a repeated call makes no second one.
  EXPECT_EQ(tree.createDirectories("A.omx3/B"), made) << "a folder by its name without extension";
  // Null comes back when a part cannot be a set folder: plain has no extension and matches no
  // folder already there, and x.ovaction has the extension of an action.
  EXPECT_EQ(tree.createDirectories("plain/C.omx3"), nullptr);
  EXPECT_EQ(tree.createDirectories("A.omx3/x.ovaction"), nullptr);
  // A path that is no set shows an empty tree and makes no folder.
  ActionTree other((base / "file.txt").string());
  EXPECT_TRUE(other.rootEntry()->entries().empty());
  EXPECT_FALSE(fs::exists(base / "file.txt"));
}

// The answer decides whether a whole folder may be deleted, so it is true only when nothing
// foreign is found at any depth.
TEST(ActionSet, OnlyActionSetFoldersMayBeDeletedToStartAfresh) {
  const fs::path base = testsupport::makeTempDir("afresh");
  writeAction(base / "Good.omx3" / "A.ovaction", "Convolution", "A");
  writeAction(base / "Good.omx3" / "Sub.omx3" / "B.ovaction", "Convolution", "B");
  writeText(base / "Good.omx3" / ".shelf", "{}");
  writeAction(base / "Mixed.omx3" / "A.ovaction", "Convolution", "A");
  // A single foreign file next to a proper action is enough for a no.
  writeText(base / "Mixed.omx3" / "thesis.tex", "years of work");
  // The foreign file is one level down, so looking at the top folder alone would miss it.
  writeText(base / "Deep.omx3" / "Sub.omx3" / "photo.jpg", "x");
  // Empty, so there is nothing foreign in it, yet still refused: the folder itself must be named
  // as a set.
  fs::create_directories(base / "Home");
  EXPECT_TRUE(ActionTree::isActionSetFolder((base / "Good.omx3").string()));
  EXPECT_FALSE(ActionTree::isActionSetFolder((base / "Mixed.omx3").string()));
  EXPECT_FALSE(ActionTree::isActionSetFolder((base / "Deep.omx3").string()));
  EXPECT_FALSE(ActionTree::isActionSetFolder((base / "Home").string()));
  // A path that does not exist gives a plain false and not an error.
  EXPECT_FALSE(ActionTree::isActionSetFolder((base / "Missing.omx3").string()));
}

}  // namespace
