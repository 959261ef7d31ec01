/*
 * Checks the numbering that gives windows autosave names such as "Inspector.0", from the Occupancy
 * counter up to the names and frames of real widgets, and also the color space codes. A root name
 * gets the smallest free number, the numbered name is then claimed for the window, and the
 * window's frame is kept in the user defaults under that name. Names and numbers outlast a single
 * test, so the tests use different roots.
 */
#include "kit/FrameSaving.h"

#include <gtest/gtest.h>

#include <QPointer>
#include <QWidget>

#include <memory>

#include "kit/HVColorSpaceCodes.h"
#include "kit/Occupancy.h"
#include "platform/UserDefaults.h"
#include "platform/WindowFrameAutosave.h"

namespace {

TEST(ColorSpaceCodes, EveryName) {
  // Names must match exactly, including case: the lower-case spelling falls through to 5, the code
  // that NSNamedColorSpace has too.
  const std::pair<std::string, int> cases[] = {
      {"NSCalibratedWhiteColorSpace", 0}, {"NSDeviceWhiteColorSpace", 0}, {"NSCalibratedBlackColorSpace", 1},
      {"NSDeviceBlackColorSpace", 1},     {"NSCalibratedRGBColorSpace", 2}, {"NSDeviceRGBColorSpace", 3},
      {"NSDeviceCMYKColorSpace", 4},      {"NSNamedColorSpace", 5},         {"", 5},
      {"nscalibratedrgbcolorspace", 5},
  };
  for (const auto& [name, code] : cases) EXPECT_EQ(HVColorSpaceFromNamedSpace(std::string(name.c_str())), code) << name;
}

TEST(Occupancy, ReusesTheSmallestFreeNumber) {
  Occupancy o("R");
  EXPECT_EQ(o.takeNextFree(), 0);
  EXPECT_EQ(o.takeNextFree(), 1);
  EXPECT_EQ(o.takeNextFree(), 2);
  // After 0, 1 and 2 are taken, 2 and 0 are freed, while 7 and the second 0 are ignored. The next
  // numbers are therefore 0, 2 and 3. Had the repeated 0 been kept, it would be given out twice.
  o.freeNumber(2);
  o.freeNumber(0);
  o.freeNumber(7);  // never taken
  o.freeNumber(0);  // already free
  EXPECT_EQ(o.takeNextFree(), 0);
  EXPECT_EQ(o.takeNextFree(), 2);
  EXPECT_EQ(o.takeNextFree(), 3);
  // The numbers were not taken in ascending order, so they are sorted before the comparison.
  o.sort();
  EXPECT_EQ(o.taken(), (std::vector<int>{0, 1, 2, 3}));
  EXPECT_TRUE(o.free().empty());
  // Equality goes by the root name, so a new counter equals the shared one although their numbers
  // may differ.
  EXPECT_EQ(Occupancy("R"), Occupancy::occupancyWithRootNamed("R"));
  EXPECT_FALSE(Occupancy("R") == Occupancy("S"));
}

TEST(FrameSaving, NumberedNamesAreReused) {
  // Held by pointer, the windows can be destroyed at a chosen point, which is when their names
  // become free.
  auto a = std::make_unique<QWidget>(), b = std::make_unique<QWidget>(), c = std::make_unique<QWidget>();
  EXPECT_TRUE(setFrameAutosaveNameRoot(a.get(), "Inspector"));
  EXPECT_TRUE(setFrameAutosaveNameRoot(b.get(), "Inspector"));
  EXPECT_TRUE(setFrameAutosaveNameRoot(c.get(), "Inspector"));
  EXPECT_EQ(frameAutosaveName(a.get()), "Inspector.0");
  EXPECT_EQ(frameAutosaveName(b.get()), "Inspector.1");
  EXPECT_EQ(frameAutosaveName(c.get()), "Inspector.2");
  // This gives the number 1 back but leaves the name on the window. The name "Inspector.1" can be
  // claimed again only once that window is gone.
  unsetFrameAutosave(b.get());
  EXPECT_EQ(frameAutosaveName(b.get()), "Inspector.1");  // kept
  b.reset();                                             // the name goes with the window
  auto d = std::make_unique<QWidget>();
  EXPECT_TRUE(setFrameAutosaveNameRoot(d.get(), "Inspector"));
  EXPECT_EQ(frameAutosaveName(d.get()), "Inspector.1");
  // Another root numbers on its own.
  b = std::make_unique<QWidget>();
  EXPECT_TRUE(setFrameAutosaveNameRoot(b.get(), "Panel"));
  EXPECT_EQ(frameAutosaveName(b.get()), "Panel.0");
}

TEST(FrameSaving, UnknownRootsAndForeignNamesChangeNothing) {
  auto w = std::make_unique<QWidget>();
  // Set directly, this name bypasses the numbering, so the counter for "Lonely" still believes 0
  // to be free. The first numbered attempt takes 0 and fails on the name. The number stays taken,
  // which is why the next window gets 1.
  ASSERT_TRUE(setFrameAutosaveName(w.get(), "Lonely.0"));
  unsetFrameAutosave(w.get());  // root never used through the category
  auto v = std::make_unique<QWidget>();
  // The number 0 is taken, but another window has the name: NO, as the platform answers.
  EXPECT_FALSE(setFrameAutosaveNameRoot(v.get(), "Lonely"));
  EXPECT_EQ(frameAutosaveName(v.get()), "");
  EXPECT_EQ(frameAutosaveName(w.get()), "Lonely.0");
  auto u = std::make_unique<QWidget>();
  EXPECT_TRUE(setFrameAutosaveNameRoot(u.get(), "Lonely"));
  EXPECT_EQ(frameAutosaveName(u.get()), "Lonely.1");
}

TEST(WindowFrameAutosave, NamesAreUniqueAndFramesRemembered) {
  auto a = std::make_unique<QWidget>(), b = std::make_unique<QWidget>();
  ASSERT_TRUE(setFrameAutosaveName(a.get(), "Frame test"));
  EXPECT_FALSE(setFrameAutosaveName(b.get(), "Frame test"));
  EXPECT_EQ(frameAutosaveName(b.get()), "");
  EXPECT_TRUE(setFrameAutosaveName(a.get(), "Frame test"));  // its own name again
  a->setGeometry(30, 40, 200, 100);
  // By the time the window has been shown and hidden, its frame must be stored as x, y, width and
  // height.
  a->show();
  a->hide();
  EXPECT_EQ(UserDefaults::standardUserDefaults().stringForKey(frameAutosaveKey("Frame test")), "30 40 200 100");
  a.reset();
  ASSERT_TRUE(setFrameAutosaveName(b.get(), "Frame test"));  // free again, and the frame comes back
  EXPECT_EQ(b->geometry(), QRect(30, 40, 200, 100));
  EXPECT_TRUE(setFrameAutosaveName(b.get(), ""));
  EXPECT_EQ(frameAutosaveName(b.get()), "");
}

TEST(WindowFrameAutosave, RenamingLeavesTheWindowsChildrenAlone) {
  QWidget window;
  // A QPointer turns null when its object is deleted, so it shows whether renaming destroyed a
  // child. The window owns both objects and deletes them at the end.
  QPointer<QWidget> child = new QWidget(&window);
  QPointer<QObject> helper = new QObject(&window);
  ASSERT_TRUE(setFrameAutosaveName(&window, "ChildrenStay"));
  ASSERT_TRUE(setFrameAutosaveName(&window, "ChildrenStay2"));
  EXPECT_TRUE(child);
  EXPECT_TRUE(helper);
  EXPECT_EQ(frameAutosaveName(&window), "ChildrenStay2");
  ASSERT_TRUE(setFrameAutosaveName(&window, ""));
  EXPECT_TRUE(child);
  EXPECT_EQ(frameAutosaveName(&window), "");
}

}  // namespace
