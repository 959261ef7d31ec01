// How a compound action's graph is stored and read: cell numbers, the
// input dictionaries and the older form of "Mapping", the defaults, and the
// translation of the graph into the run's list of steps.
#include <gtest/gtest.h>

#include "Process/ActionData+Process.h"
#include "Process/ProcessIndexAccess.h"
#include "Process/ProcessParameters.h"
#include "engine/core/ActionData.h"
#include "platform/PropertyList.h"

namespace {

using namespace process;

// Reports a text that does not parse and continues with nil, so the comparison that follows fails
// instead of reading an empty optional.
PlistValue plist(const char* text) {
  auto value = PropertyList::fromText(text);
  EXPECT_TRUE(value) << text;
  return value.value_or(PlistValue());
}

std::shared_ptr<ActionData> dataFrom(const char* text) { return ActionData::engineDataFromDescription(text); }

// A tag is column * 1000 + row: column 3 and row 2 give 3002, and dividing by 1000 gives both
// back. Note the argument order of tagForRowColumn, row first.
TEST(ProcessCells, TagsCountColumnsInThousandsAndRowsFromTheBottom) {
  EXPECT_EQ(columnOfTag(3002), 3);
  EXPECT_EQ(rowOfTag(3002), 2);
  EXPECT_EQ(tagForRowColumn(2, 3), 3002);
  EXPECT_EQ(tagForRowColumn(0, 0), 0);
  // The highest row gives 999, one below the first tag of the next column, so tags of different
  // cells cannot collide.
  EXPECT_EQ(tagForRowColumn(kMaxRows - 1, 0), 999);
  EXPECT_TRUE(isCellTag(0));
  EXPECT_TRUE(isCellTag(tagForRowColumn(kMaxRows - 1, kMaxColumns - 1)));
  // The special tags share the integer range with real cells and must be refused, as must the
  // first column past the limit.
  for (int notACell : {kNoCell, kSourceTag, kResultTag, tagForRowColumn(0, kMaxColumns)})
    EXPECT_FALSE(isCellTag(notACell));
}

TEST(ProcessIndexAccess, InputsAreSetReplacedAndClearedPerKind) {
  PlistValue mapping;  // nil: becomes a dictionary on the first change
  // The arguments are the source first and then the step that reads it. In the stored dictionaries
  // the step is the key and its source the value: 1004 = -2 means that step 1004 reads the source
  // image.
  setSourceIndex(mapping, kSourceTag, 1004, true);
  setSourceIndex(mapping, 1004, 2003, true);
  setSourceIndex(mapping, kSourceTag, 2003, false);
  EXPECT_EQ(mapping, plist("{ PrimaryInputs = { 1004 = -2; 2003 = 1004; }; SecondaryInputs = { 2003 = -2; }; }"));
  setSourceIndex(mapping, 5, 2003, true);  // replaces
  EXPECT_EQ(sourceIndexForActionIndex(mapping, 2003, true), 5);
  EXPECT_EQ(sourceIndexForActionIndex(mapping, 2003, false), kSourceTag);
  // Clears the primary input alone; the secondary input of the same step has to survive.
  clearSourceIndex(mapping, 2003, true);
  EXPECT_EQ(sourceIndexForActionIndex(mapping, 2003, true), kNoCell);
  EXPECT_EQ(sourceIndexForActionIndex(mapping, 2003, false), kSourceTag);
  EXPECT_EQ(sourceIndexForActionIndex(mapping, 1004, true), kSourceTag);

  // An input entry of another kind starts again as an empty dictionary.
  PlistValue odd = plist("{ PrimaryInputs = text; }");
  setSourceIndex(odd, 7, 8, true);
  EXPECT_EQ(odd, plist("{ PrimaryInputs = { 8 = 7; }; }"));
}

// The older form keeps the inputs inside each step. The fallback is decided per step and kind:
// step 1 has no entry in PrimaryInputs, so its own key counts, while step 2 has one, and its 3
// hides the 9.
TEST(ProcessIndexAccess, TheOlderFormCountsOnlyWhereTheInputDictionariesSayNothing) {
  const PlistValue mapping = plist(
      "{ 1 = { MainSrcIndex = 2; SecondarySrcIndex = -2; }; 2 = { MainSrcIndex = 9; };"
      "  PrimaryInputs = { 2 = 3; }; 3 = { ModuleName = Gamma; }; }");
  // Step 3 exists but names no input, and step 4 is not in the graph at all; both give kNoCell.
  struct Case {
    int step;
    bool primary;
    int input;
  } cases[] = {
      {1, true, 2},        {1, false, kSourceTag}, {2, true, 3},  // the dictionary wins over the step's own key
      {2, false, kNoCell}, {3, true, kNoCell},     {4, true, kNoCell},
  };
  for (const Case& c : cases)
    EXPECT_EQ(sourceIndexForActionIndex(mapping, c.step, c.primary), c.input) << c.step << " " << c.primary;
  EXPECT_EQ(sourceIndexForActionIndex(PlistValue("not a dictionary"), 1, true), kNoCell);
}

// A missing index and -1 are treated alike. The main input then falls back to the source, and the
// secondary one to the main input, so a lone main index of 3 yields 3 for both. An explicit -2 is
// kept as the source, and 0 is a real position, not a missing value.
TEST(ProcessData, SourceIndicesFallBackToTheSourceAndToThePrimary) {
  struct Case {
    const char* step;
    int main, secondary;
  } cases[] = {
      {"{}", kSourceTag, kSourceTag},
      {"{ MainSrcIndex = -1; SecondarySrcIndex = -1; }", kSourceTag, kSourceTag},
      {"{ MainSrcIndex = 3; }", 3, 3},
      {"{ MainSrcIndex = 3; SecondarySrcIndex = -2; }", 3, kSourceTag},
      {"{ SecondarySrcIndex = 0; }", kSourceTag, 0},
  };
  for (const Case& c : cases) {
    auto step = dataFrom(c.step);
    EXPECT_EQ(mainSourceIndex(*step), c.main) << c.step;
    EXPECT_EQ(secondarySourceIndex(*step), c.secondary) << c.step;
  }
}

// A new graph needs these entries before it is edited. The final step is stored as the text "-1",
// which matches no useful step, and so its index is kNotFound.
TEST(ProcessData, TheDefaultsAreAnEmptyGraphWithoutAFinalStep) {
  ActionData data;
  writeDefaults(data);
  EXPECT_EQ(data.objectForKey(mappingKey), PlistValue(PlistValue::Dictionary()));
  EXPECT_EQ(data.objectForKey(finalActionKey), PlistValue("-1"));
  EXPECT_EQ(data.objectForKey(usefulActionsKey), PlistValue(PlistValue::Array()));
  EXPECT_EQ(data.intForKey(numColumnsKey), 5);
  EXPECT_EQ(data.intForKey(numRowsKey), 6);
  EXPECT_TRUE(actionDatas(data).empty());
  EXPECT_EQ(finalActionDataIndex(data), kNotFound);
}

// The setter and the getter do not mirror each other: the setter takes a cell tag, the getter
// returns the position of that tag in UsefulActions. Setting 1004 gives back 1, because it is
// second in the list.
TEST(ProcessData, TheFinalStepIsFoundByItsTextAmongTheUsefulSteps) {
  auto data = dataFrom("{ UsefulActions = (2003, 1004, 5); }");
  struct Case {
    int tag;
    int index;
  } cases[] = {{1004, 1}, {2003, 0}, {5, 2}, {6, kNotFound}, {kNoCell, kNotFound}};
  for (const Case& c : cases) {
    setFinalActionDataIndex(*data, c.tag);
    // The tag is stored even if it is not among the useful steps; only the lookup then fails.
    EXPECT_EQ(data->objectForKey(finalActionKey), PlistValue(std::to_string(c.tag)));
    EXPECT_EQ(finalActionDataIndex(*data), c.index) << c.tag;
  }
  data->setObject(PlistValue("05"), finalActionKey);  // texts are compared, not numbers
  EXPECT_EQ(finalActionDataIndex(*data), kNotFound);
}

// The inputs of each step of the run's list, by position (-2 the source;
// "none" where the key is left out).
std::vector<std::pair<std::string, std::string>> inputsOf(const EngineData& data) {
  std::vector<std::pair<std::string, std::string>> inputs;
  for (const auto& step : actionDatas(data)) {
    // Keeps a missing key apart from the source, which a getter with a default would blur:
    // mainSourceIndex reads both as -2.
    auto text = [&](const std::string& key) {
      const PlistValue v = step->objectForKey(key);
      return v.isNil() ? std::string("none") : v.asString();
    };
    inputs.emplace_back(text(mainSourceKey), text(secondarySourceKey));
  }
  return inputs;
}

// The graph names inputs by cell tag, while the run needs positions in UsefulActions. In the chain
// (2, 1, 0) tag 0 is at position 2; its inputs 1 and 2 become the positions 1 and 0. A step
// without a primary entry, or with -1, gets the source, -2.
TEST(ProcessData, TranslationTurnsInputTagsIntoPositionsOfTheStepList) {
  using Inputs = std::vector<std::pair<std::string, std::string>>;
  // The expected pairs follow the order of UsefulActions, not that of the cells in Mapping.
  struct Case {
    const char* what;
    const char* graph;
    Inputs inputs;
  } cases[] = {
      {"source primary, a useful step secondary",
       "{ UsefulActions = (1005, 1004); Mapping = { 1005 = {}; 1004 = {};"
       "  PrimaryInputs = { 1005 = -2; 1004 = -2; }; SecondaryInputs = { 1004 = 1005; }; }; }",
       {{"-2", "none"}, {"-2", "0"}}},
      {"no primary entry reads the source; a source secondary stays",
       "{ UsefulActions = (3); Mapping = { 3 = {}; SecondaryInputs = { 3 = -2; }; }; }",
       {{"-2", "-2"}}},
      {"inputs from cells that are not useful are left out",
       "{ UsefulActions = (1004, 1003); Mapping = { 1004 = {}; 1003 = {}; 2003 = {};"
       "  PrimaryInputs = { 1004 = 2003; 1003 = 1004; }; SecondaryInputs = { 1003 = 2003; }; }; }",
       {{"none", "none"}, {"0", "none"}}},
      {"a chain in list order",
       "{ UsefulActions = (2, 1, 0); Mapping = { 0 = {}; 1 = {}; 2 = {};"
       "  PrimaryInputs = { 0 = 1; 1 = 2; }; SecondaryInputs = { 0 = 2; }; }; }",
       {{"-2", "none"}, {"0", "none"}, {"1", "0"}}},
      {"a removed input",
       "{ UsefulActions = (7); Mapping = { 7 = {}; PrimaryInputs = { 7 = -1; }; }; }",
       {{"-2", "none"}}},
  };
  for (const Case& c : cases) {
    auto data = dataFrom(c.graph);
    EXPECT_EQ(inputsOf(*data), c.inputs) << c.what;
  }
}

// The run's steps are copies, so writing positions or changed settings into them must not alter
// the stored graph.
TEST(ProcessData, TranslationCopiesEachStepsDataAndLeavesTheGraphAlone) {
  auto data = dataFrom(
      "{ UsefulActions = (5, 9); Mapping = { 5 = { ModuleName = Gamma; Gamma = 2.5; }; 9 = text;"
      "  PrimaryInputs = { 9 = 5; }; }; }");
  // Taken before the translation, so the last check covers both actionDatas itself and the change
  // made to a returned step.
  const PlistValue before = data->dictionary();
  const auto steps = actionDatas(*data);
  // Stops the test on a wrong count, since the lines below index the list.
  ASSERT_EQ(steps.size(), 2u);
  EXPECT_EQ(steps[0]->module(), "Gamma");
  EXPECT_EQ(steps[0]->objectForKey("Gamma"), PlistValue("2.5"));
  // A cell that holds no step data gives a step without entries of its own.
  EXPECT_FALSE(steps[1]->module());
  // Cell 9 holds a plain text, yet its input is still translated: tag 5 is the first useful step,
  // hence position 0.
  EXPECT_EQ(steps[1]->objectForKey(mainSourceKey), PlistValue("0"));
  steps[0]->setObject(PlistValue("changed"), "Gamma");
  EXPECT_EQ(data->dictionary(), before);
}

// The same graph in both forms. In the older one the steps carry tags under the very keys that the
// translation fills with positions, so these must be overwritten: 1005 becomes 0 and 1004 becomes
// 1.
TEST(ProcessData, TheOlderFormYieldsTheSameStepList) {
  auto current = dataFrom(
      "{ UsefulActions = (1005, 1004, 2003); FinalAction = 2003; Mapping = {"
      "  1005 = { ModuleName = Gamma; }; 1004 = { ModuleName = Mosaic; }; 2003 = { ModuleName = Gamma; };"
      "  PrimaryInputs = { 1004 = 1005; 2003 = 1004; }; SecondaryInputs = { 2003 = -2; }; }; }");
  auto older = dataFrom(
      "{ UsefulActions = (1005, 1004, 2003); FinalAction = 2003; Mapping = {"
      "  1005 = { ModuleName = Gamma; }; 1004 = { ModuleName = Mosaic; MainSrcIndex = 1005; };"
      "  2003 = { ModuleName = Gamma; MainSrcIndex = 1004; SecondarySrcIndex = -2; }; }; }");
  const auto a = actionDatas(*current), b = actionDatas(*older);
  ASSERT_EQ(a.size(), 3u);
  ASSERT_EQ(b.size(), 3u);
  // Compares the complete data of each step, so a key left over from the older form would show as
  // a difference.
  for (size_t k = 0; k < a.size(); ++k) EXPECT_TRUE(a[k]->isEqual(*b[k])) << k << ": " << b[k]->description();
  EXPECT_EQ(finalActionDataIndex(*older), 2);
}

}  // namespace
