/*
 * Checks how ActionData reads its compositing, filtering, bounds, mask and intensity settings from
 * stored entries, and what it answers when an entry is absent, unknown or malformed. Names and
 * tags are first checked through the static tables, then through stored data, where setters keep
 * the text and getters interpret it. The later tests cover the entries new data starts with, which
 * setters renew the update time, and the drag hook. Each test builds its own data, so they share
 * no state and can run in any order.
 */
#include "engine/core/ActionData.h"

#include <QMouseEvent>
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

TEST(ActionData, NameTablesAndTheirDefaults) {
  const char* compositing[] = {"Add", "Sub",   "Mul",   "Brighter", "Darker", "Difference",
                               "Copy", "SOver", "DOver", "SIn",      "SOut",   "DIn"};
  const char* filtering[] = {"Red", "Green",         "Blue",       "Cyan",       "Magenta",    "Yellow",
                             "Hue", "HueSaturation", "Saturation", "Brightness", "Luminosity", "All"};
  // A tag is the position of its name in the table, so the order of the arrays above is part of
  // what is checked.
  for (int tag = 0; tag < 12; ++tag) {
    EXPECT_EQ(ActionData::compositingNameForTag(tag), compositing[tag]);
    EXPECT_EQ(ActionData::tagForCompositingNamed(compositing[tag]), tag);
    EXPECT_EQ(ActionData::filteringNameForTag(tag), filtering[tag]);
    EXPECT_EQ(ActionData::tagForFilteringNamed(filtering[tag]), tag);
  }
  for (int tag = 0; tag < 3; ++tag) {
    EXPECT_EQ(ActionData::boundsTypeNameForTag(tag), boundsNames[static_cast<size_t>(tag)]);
    EXPECT_EQ(ActionData::tagForBoundsTypeNamed(boundsNames[static_cast<size_t>(tag)]), tag);
  }
  // The loop above compares the table with itself, so only these literals fix the spelling and
  // order of the names.
  EXPECT_EQ(boundsNames[0], "Document");
  EXPECT_EQ(boundsNames[1], "Layer");
  EXPECT_EQ(boundsNames[2], "Marquee");

  // The first tag past the end, one below zero and a very large one must fall back to a default
  // name instead of indexing the table.
  for (int tag : {12, -1, 1 << 30}) {
    EXPECT_EQ(ActionData::compositingNameForTag(tag), "Copy");
    EXPECT_EQ(ActionData::filteringNameForTag(tag), "All");
  }
  EXPECT_EQ(ActionData::boundsTypeNameForTag(3), "Marquee");
  EXPECT_EQ(ActionData::boundsTypeNameForTag(-1), "Marquee");
  // Names are compared exactly.
  EXPECT_EQ(ActionData::tagForCompositingNamed("copy"), 6);
  // This shows the exact comparison better than "copy" does: ignoring case would give 0 for Add,
  // while an unknown name gives 6, the tag of Copy.
  EXPECT_EQ(ActionData::tagForCompositingNamed("add"), 6);
  EXPECT_EQ(ActionData::tagForFilteringNamed("red"), 11);
  EXPECT_EQ(ActionData::tagForBoundsTypeNamed("layer"), 2);
  EXPECT_EQ(ActionData::tagForBoundsTypeNamed(""), 2);
}

TEST(ActionData, StoredNamesReadThroughTheTables) {
  // The lower-case "copy" matches no table name and reads as Copy only through the fallback; the
  // flags are accepted as YES and no alike.
  auto d = ActionData::engineDataFromDescription(
      "{ Compositing = copy; Filtering = Luminosity; Bounds = Layer; IsMaskAction = YES; CanBeMaskAction = no; }");
  EXPECT_EQ(d->compositing(), "Copy");
  EXPECT_EQ(d->compositingTag(), 6);
  EXPECT_EQ(d->filtering(), "Luminosity");
  EXPECT_EQ(d->filteringTag(), 10);
  EXPECT_EQ(d->boundsType(), "Layer");
  EXPECT_EQ(d->boundsTypeTag(), 1);
  EXPECT_TRUE(d->isMaskAction());
  EXPECT_FALSE(d->canDefineMask());
  EXPECT_EQ(d->dragType(), "ActionType");
  // Through the base class too.
  const EngineData& base = *d;
  EXPECT_TRUE(base.isMaskAction());
  EXPECT_EQ(base.dragType(), "ActionType");
  // The same entries in a plain EngineData do not make a mask action: the answer depends on the
  // class as well as on the stored flag.
  EngineData plain;
  plain.setDescription(d->description());
  EXPECT_FALSE(plain.isMaskAction());

  // Setters store names as given, checked only when read.
  d->setCompositing("Foo");
  EXPECT_EQ(d->objectForKey("Compositing"), PlistValue("Foo"));
  EXPECT_EQ(d->compositing(), "Copy");
  d->setFiltering("Hue");
  EXPECT_EQ(d->filteringTag(), 6);
  d->setIsMaskAction(false);
  d->setCanDefineMask(true);
  EXPECT_EQ(d->objectForKey("IsMaskAction"), PlistValue("No"));
  EXPECT_EQ(d->objectForKey("CanBeMaskAction"), PlistValue("Yes"));
}

TEST(ActionData, Intensity) {
  struct Case {
    const char* text;
    double intensity;
  };
  // A missing entry or a list gives 1.0, and so does a number too large for a double. Text is read
  // as far as it is a number, so " 0.75 percent" is 0.75, not divided by 100, and "abc" is 0.
  const Case cases[] = {
      {"{}", 1.0},
      {"{ Intensity = 0.25; }", 0.25},
      {"{ Intensity = \" 0.75 percent\"; }", 0.75},
      {"{ Intensity = abc; }", 0.0},
      {"{ Intensity = 1e999; }", 1.0},
      {"{ Intensity = (0.5); }", 1.0},
  };
  for (const Case& c : cases) EXPECT_EQ(ActionData::engineDataFromDescription(c.text)->intensity(), c.intensity) << c.text;
  ActionData d;
  d.setIntensity(0.3);
  // The number is stored as text with sixteen decimals.
  EXPECT_EQ(d.objectForKey("Intensity"), PlistValue("0.3000000000000000"));
  EXPECT_DOUBLE_EQ(d.intensity(), 0.3);
}

TEST(ActionData, NewDataForARootName) {
  auto d = ActionData::engineDataForRootName("GaussianBlur");
  EXPECT_EQ(d->intensity(), 1.0);
  EXPECT_EQ(d->compositing(), "Copy");
  EXPECT_EQ(d->filtering(), "All");
  EXPECT_EQ(d->boundsType(), "Marquee");
  EXPECT_FALSE(d->isMaskAction());
  std::set<std::string> keys;
  for (const auto& [key, value] : d->dictionary().asDictionary()) keys.insert(key);
  // Bounds and IsMaskAction are not among the stored keys, so the Marquee and false read above
  // come from the getters' fallbacks.
  EXPECT_EQ(keys, (std::set<std::string>{"ModuleName", "Intensity", "Compositing", "Filtering"}));
  EXPECT_EQ(d->module(), "GaussianBlur");
}

TEST(ActionData, OnlyTheBoundsSetterTouches) {
  ActionData d;
  // A date long past, so that a renewed update time is sure to differ from it.
  const PlistValue old("2001-01-01 00:00:00 +0000");
  d.setObject(old, "UpdateTime");
  d.setIntensity(0.5);
  d.setCompositing("Add");
  d.setFiltering("Red");
  d.setIsMaskAction(true);
  EXPECT_EQ(d.objectForKey("UpdateTime"), old);
  d.setBoundsType("Document");
  EXPECT_NE(d.objectForKey("UpdateTime"), old);
  EXPECT_EQ(d.boundsTypeTag(), 0);
}

TEST(ActionData, DragHookLeavesTheDataAndReachesSubclasses) {
  auto d = ActionData::engineDataForRootName("GaussianBlur");
  const std::string before = d->description();
  QMouseEvent event(QEvent::MouseMove, QPointF(5, 6), QPointF(5, 6), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
  ActionData& base = *d;
  base.dragAt(NSPoint{5, 6}, NSPoint{1, 2}, &event);
  // The hook must also accept a call without an event.
  base.dragAt(NSPoint{0, 0}, NSPoint{0, 0}, nullptr);
  EXPECT_EQ(d->description(), before);

  struct Following : ActionData {
    void dragAt(NSPoint at, NSPoint offset, const QMouseEvent* e) override {
      seen.push_back({at, offset});
      event = e;
    }
    std::vector<std::pair<NSPoint, NSPoint>> seen;
    const QMouseEvent* event = nullptr;
  } following;
  // Called through the base type, so the override is reached only by virtual dispatch; the checks
  // below expect both points and the event pointer to arrive unchanged.
  static_cast<ActionData&>(following).dragAt(NSPoint{3, 4}, NSPoint{-1, 0.5}, &event);
  ASSERT_EQ(following.seen.size(), 1u);
  EXPECT_EQ(following.seen[0].first, (NSPoint{3, 4}));
  EXPECT_EQ(following.seen[0].second, (NSPoint{-1, 0.5}));
  EXPECT_EQ(following.event, &event);
}
