// Every command of the objects pane on a real document and view: what it
// does, how many undo steps it leaves, and that undo gives back the trees
// and pixels as they were.
#include <gtest/gtest.h>

#include <QApplication>

#include <functional>
#include <string>
#include <vector>

#include "document/documents/Document.h"
#include "document/layers/Layer.h"
#include "document/layers/LayerGroup.h"
#include "document/layers/LayerGroupPasteboard.h"
#include "document/selections/BitmapMarquee.h"
#include "document/selections/MarqueeGroup.h"
#include "platform/Color.h"
#include "platform/Pasteboard.h"
#include "platform/SharedColorPanel.h"
#include "raster/OBitmap.h"
#include "raster/PixelRow.h"
#include "raster/UndoHistory.h"
#include "ui/inspectors/LayerSelIns.h"
#include "ui/inspectors/MarqueeSelIns.h"
#include "ui/inspectors/SelectionInspector.h"
#include "InspectorFixtures.h"

namespace {

// What undo must give back: the trees' objects in order, each layer's
// bitmap and first pixel.
struct TreeState {
  GroupObjectList layers;
  GroupObjectList marquees;
  std::vector<std::shared_ptr<OBitmap>> bitmaps;
  std::vector<uint32_t> pixels;
  // Compares objects and bitmaps by pointer and pixels by value. Undo must therefore bring back
  // the very same objects, not equal copies; the pixel catches a bitmap that was painted in place
  // and kept its pointer.
  bool operator==(const TreeState&) const = default;
};

// Packs red into the highest byte and alpha into the lowest, so opaque red reads 0xff0000ff. The
// casts come before the shifts because 255 << 24 does not fit a signed int.
uint32_t firstPixel(OBitmap& bitmap) {
  RGBAPixel p{};
  bitmap.getRGBAPixel(&p, 0, 0, 1);
  return uint32_t(p.r) << 24 | uint32_t(p.g) << 16 | uint32_t(p.b) << 8 | p.a;
}

// Bitmaps and pixels are gathered in the order the set is walked, so two states compare equal only
// if that order is the same both times.
TreeState stateOf(Document& document) {
  TreeState s{document.layerList(), document.marqueeList(), {}, {}};
  for (const auto& layer : document.pureLayerSet()) {
    s.bitmaps.push_back(layer->bitmap());
    s.pixels.push_back(firstPixel(*layer->bitmap()));
  }
  return s;
}

using PaneCommands = inspectorfixtures::ActiveDocument;

// Runs a table of commands through one sequence: fresh document, select, snapshot, run, check,
// count the undo steps, undo them, compare with the snapshot. A new command needs only a new row.
TEST_F(PaneCommands, EachCommandAndItsUndo) {
  SelectionInspector& pane = SelectionInspector::sharedInstance();
  Pasteboard pasteboard;
  // The colour that the clear case below expects to find in the layers.
  SharedColorPanel::setColor(Color::deviceRGB(1, 0, 0, 1));
  // Reads the tree anew at each call, since the loop below replaces the document and the commands
  // change its members.
  const auto top = [&] { return document->rootLayer()->layers(); };
  struct Case {
    const char* name;
    // May also prepare the document. It runs before the snapshot and before the level is read, so
    // its changes belong to the starting state and are not counted as steps.
    std::function<GroupObjectList()> select;  // answers the objects selected
    std::function<void()> run;
    // A failed ASSERT in here leaves only this function; the step count and the undo are still
    // tested afterwards.
    std::function<void(const GroupObjectList& selected)> check;
    int steps;  // undo steps the command adds
  };
  const std::vector<Case> cases = {
      {"group", [&] { return top(); }, [&] { pane.groupLayers(); },
       [&](const GroupObjectList& s) {
         ASSERT_EQ(top().size(), 1u);
         EXPECT_EQ(top()[0]->layers(), s);
       },
       1},
      {"ungroup",
       [&] {
         view->selectLayers(top());
         pane.groupLayers();
         // The grouping was only setup, so its undo level is dropped before the command under test
         // runs.
         document->undoHistory().freeLevels();
         view->selectLayer(top()[0]);
         return GroupObjectList{top()[0]};
       },
       [&] { pane.ungroupLayers(); }, [&](const GroupObjectList&) { EXPECT_EQ(top().size(), 2u); }, 1},
      {"duplicate", [&] { return GroupObjectList{top()[1]}; }, [&] { pane.duplicateSelectedLayers(); },
       [&](const GroupObjectList& s) {
         ASSERT_EQ(top().size(), 3u);
         // The copy goes in at the front, moved by 10 both ways: an original at (0, 0) gives a
         // copy at (10, 10).
         EXPECT_EQ(top()[0]->anchor(), s[0]->anchor() + QPointF(10, 10));
       },
       1},
      {"remove", [&] { return GroupObjectList{top()[0]}; }, [&] { EXPECT_TRUE(pane.removeSelectedLayers()); },
       [&](const GroupObjectList& s) {
         EXPECT_EQ(top().size(), 1u);
         EXPECT_NE(top()[0], s[0]);
       },
       1},
      {"convert", [&] { return GroupObjectList{top()[0]}; }, [&] { pane.convertLayersToMarquee(); },
       [&](const GroupObjectList&) {
         EXPECT_EQ(top().size(), 1u);
         // The layer leaves one tree and a bitmap selection enters the other, yet both changes
         // must come back with a single undo.
         ASSERT_EQ(document->rootMarquee()->layers().size(), 1u);
         EXPECT_TRUE(std::dynamic_pointer_cast<BitmapMarquee>(document->rootMarquee()->layers()[0]));
         EXPECT_EQ(view->selectedMarquees().size(), 1u);
       },
       1},
      {"clear group and layers", [&] { return GroupObjectList{document->rootLayer()}; },
       [&] { pane.clearLayer(); },
       [&](const GroupObjectList&) {
         // Only the root was selected, so red in every layer shows that clearing reaches down
         // through a group to its members.
         for (const auto& layer : document->pureLayerSet()) EXPECT_EQ(firstPixel(*layer->bitmap()), 0xff0000ffu);
       },
       1},
      {"cut", [&] { return top(); }, [&] { pane.cutTo(pasteboard); },
       [&](const GroupObjectList& s) {
         EXPECT_TRUE(top().empty());
         // Pasting gives back copies of everything that was cut.
         const GroupObjectList pasted = LayerGroupPasteboard::shared().objectFromPasteboard(pasteboard);
         // The sizes must agree before the loop indexes both lists.
         ASSERT_EQ(pasted.size(), s.size());
         for (size_t i = 0; i < s.size(); ++i) {
           EXPECT_NE(pasted[i], s[i]);
           EXPECT_EQ(pasted[i]->name(), s[i]->name());
         }
       },
       1},
      {"copy", [&] { return GroupObjectList{top()[1]}; }, [&] { pane.copyTo(pasteboard); },
       [&](const GroupObjectList&) {
         // Copying adds no step, so the undo loop does not run and the final comparison shows
         // directly that the document was left alone.
         EXPECT_EQ(top().size(), 2u);
         // The main layer, as TIFF.
         auto tiff = pasteboard.dataForType(NSTIFFPboardType);
         ASSERT_TRUE(tiff);
         auto bitmap = OBitmap::imageRepWithData<OBitmap>(*tiff);
         ASSERT_TRUE(bitmap);
         EXPECT_EQ(bitmap->pixelsWide(), view->toProcessLayer()->bitmap()->pixelsWide());
       },
       0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    // Each on a document of its own.
    uifixtures::closeAll(document);
    document = uifixtures::openTwoLayerDocument(80, 60);
    ASSERT_TRUE(document);
    view = uifixtures::viewOf(*document);
    // The view of the previous document went with it, so the environment has to point at the new
    // one before the pane's commands use it.
    env.context = view;
    LayerEnvironment::install(&env);  // opening put the documents' own in place
    const GroupObjectList selected = k.select();
    view->selectLayers(selected);
    const TreeState before = stateOf(*document);
    const int level = document->undoHistory().currentLevel();
    k.run();
    k.check(selected);
    // Catches a command that splits its work over several steps, or records one when it should
    // not.
    EXPECT_EQ(document->undoHistory().currentLevel(), level + k.steps);
    for (int i = 0; i < k.steps; ++i) document->undo();
    EXPECT_TRUE(stateOf(*document) == before);
  }
}

// Without anything selected or without a view nothing changes.
TEST_F(PaneCommands, NothingSelectedOrNoViewChangesNothing) {
  SelectionInspector& pane = SelectionInspector::sharedInstance();
  Pasteboard pasteboard;
  // The first pass has a view with nothing selected, the second no view at all.
  for (bool withView : {true, false}) {
    env.context = withView ? view : nullptr;
    const TreeState before = stateOf(*document);
    pane.groupLayers();
    pane.ungroupLayers();
    pane.duplicateSelectedLayers();
    EXPECT_FALSE(pane.removeSelectedLayers());
    pane.convertLayersToMarquee();
    pane.clearLayer();
    pane.cutTo(pasteboard);
    EXPECT_FALSE(pane.removeAllMarquees());
    EXPECT_TRUE(stateOf(*document) == before);
    // Not even an empty step may be recorded, or the user would have an undo that does nothing.
    EXPECT_FALSE(document->canUndo());
    // The answer false means a known command that is disabled now; an empty answer means the tag
    // is not the pane's, as for 17 in the next test.
    for (int tag = 11; tag <= 16; ++tag) EXPECT_EQ(pane.validateMenuTag(tag), std::optional<bool>(false)) << tag;
  }
  env.context = view;
}

TEST_F(PaneCommands, MenuTagsAndCommandsGoThroughThePane) {
  SelectionInspector& pane = SelectionInspector::sharedInstance();
  const auto layers = document->rootLayer()->layers();
  view->selectLayers(layers);
  // Two plain layers are selected, so ungrouping (12) is disabled; it becomes enabled further
  // down, once the new group is selected.
  const struct { int tag; bool enabled; } before[] = {{11, true}, {12, false}, {13, true}, {14, false}, {16, false}};
  for (const auto& t : before) EXPECT_EQ(pane.validateMenuTag(t.tag), std::optional<bool>(t.enabled)) << t.tag;
  EXPECT_EQ(pane.validateMenuTag(17), std::nullopt);
  EXPECT_TRUE(pane.performMenuCommand("layerGroup"));
  view->selectLayer(document->rootLayer()->layers()[0]);
  EXPECT_EQ(pane.validateMenuTag(12), std::optional<bool>(true));
  EXPECT_TRUE(pane.performMenuCommand("layerUngroup"));
  // Ungrouping gives back the same objects in their old order.
  EXPECT_EQ(document->rootLayer()->layers(), layers);
  EXPECT_FALSE(pane.performMenuCommand("noSuchCommand"));
  // The list's own menu validation by tag.
  view->selectLayer(nullptr);
  // Tag -1 is enabled even without a selection, while 9 is unknown to the list and gets no answer.
  const struct { int tag; std::optional<bool> enabled; } own[] = {{-1, true}, {0, false}, {5, false}, {6, false}, {9, std::nullopt}};
  for (const auto& t : own) EXPECT_EQ(pane.layerInspector()->validateMenuItem(t.tag), t.enabled) << t.tag;
}

TEST_F(PaneCommands, RemovingAllSelectionsIsOneStep) {
  SelectionInspector& pane = SelectionInspector::sharedInstance();
  view->selectLayers({document->rootLayer()->layers()[0]});
  pane.convertLayersToMarquee();
  document->undoHistory().freeLevels();
  ASSERT_EQ(document->rootMarquee()->layers().size(), 1u);
  EXPECT_TRUE(MarqueeSelIns::containsMarqueeObject(document->rootMarquee()->layers()));
  // The root alone does not count, although it holds a selection at this point: the list given is
  // tested, not the members of its groups.
  EXPECT_FALSE(MarqueeSelIns::containsMarqueeObject({document->rootMarquee()}));
  EXPECT_TRUE(pane.removeAllMarquees());
  EXPECT_TRUE(document->rootMarquee()->layers().empty());
  // With nothing left the command answers false and must add no step; otherwise the single undo
  // below would take back that step and leave the tree empty.
  EXPECT_FALSE(pane.removeAllMarquees());
  document->undo();
  EXPECT_EQ(document->rootMarquee()->layers().size(), 1u);
}

}  // namespace
