/*
 * Exercises the helpers that store typed values under string keys and move them in and out of
 * preference controls. The helpers work on one shared binding set by HVSetDefaults, so the fixture
 * binds a fresh store before each test and unbinds it afterwards. Small structs with the controls'
 * method names take the place of real controls. The tests separate three outcomes that are easily
 * confused: a missing key leaves a control alone, a readable value replaces its state, and an
 * unreadable colour clears the well.
 */
#include "kit/HVDefaults.h"

#include "platform/UserDefaults.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <vector>

namespace {

// Stand-ins for the preference panes' controls.
struct Field {
  // Starts at -1, as do d and state, so a control that was never written can be told from one that
  // was given 0.
  int i = -1;
  double d = -1;
  std::string s = "initial";
  int state = -1;
  int intValue() const { return i; }
  void setIntValue(int v) { i = v; }
  double doubleValue() const { return d; }
  void setDoubleValue(double v) { d = v; }
  std::string stringValue() const { return s; }
  void setStringValue(const std::string& v) { s = v; }
  void setState(int v) { state = v; }
};

struct PopUp {
  int index = 0;
  // Gives valid indexes 0 to 3; the index 9 used below falls outside.
  int items = 4;
  int indexOfSelectedItem() const { return index; }
  void selectItemAtIndex(int i) { index = i; }
  int numberOfItems() const { return items; }
};

struct Matrix {
  // Each cell starts with its own row-by-row number as text, so a cell stored or loaded in the
  // wrong place shows up.
  Matrix(int r, int c) : rows(r), columns(c), cells(static_cast<size_t>(r * c)) {
    for (size_t k = 0; k < cells.size(); ++k) cells[k].s = "cell" + std::to_string(k);
  }
  int rows, columns;
  std::vector<Field> cells;
  int tag = 0;
  int numberOfRows() const { return rows; }
  int numberOfColumns() const { return columns; }
  // Cells lie row by row: in a matrix of 2 rows and 3 columns, row 1, column 0 is cell 3. The
  // indexes are not checked.
  Field* cellAtRow(int r, int c) { return &cells[static_cast<size_t>(r * columns + c)]; }
  const Field* cellAtRow(int r, int c) const { return &cells[static_cast<size_t>(r * columns + c)]; }
  int selectedTag() const { return tag; }
  void selectCellWithTag(int t) { tag = t; }
};

struct Well {
  // Kept optional so that a test can see whether the well was given nil, which color() would hide
  // behind a default Color.
  std::optional<Color> c = Color::whiteColor();
  Color color() const { return c.value_or(Color()); }
  void setColor(std::optional<Color> v) { c = v; }
};

class HVDefaultsTest : public ::testing::Test {
 protected:
  // Every test gets a new directory, so no stored value carries over from another test.
  void SetUp() override {
    path = testsupport::makeTempDir("hvdefaults") + "/Orvella3.plist";
    defaults = std::make_unique<UserDefaults>(path);
    HVSetDefaults(defaults.get());
  }
  // Runs before the fixture's members are destroyed, so the shared binding is dropped while the
  // store still exists.
  void TearDown() override { HVSetDefaults(nullptr); }
  std::string path;
  std::unique_ptr<UserDefaults> defaults;
};

TEST_F(HVDefaultsTest, ValuesReadBackAsStored) {
  HVRegisterInt("int", -42);
  HVRegisterBool("bool", true);
  HVRegisterString("string", "a b; c");
  HVRegisterColor("color", Color::calibratedRGB(1, 0.5f, 0, 0.5f));
  EXPECT_EQ(HVIntForKey("int"), -42);
  EXPECT_TRUE(HVBoolForKey("bool"));
  EXPECT_EQ(HVStringForKey("string"), "a b; c");
  EXPECT_EQ(HVStringForKey("color"), "RGB 1.000 0.500 0.000 A 0.500");
  EXPECT_EQ(HVColorForKey("color"), Color::calibratedRGB(1, 0.5f, 0, 0.5f));
  // Booleans are stored as the text YES or NO, not as a number.
  EXPECT_EQ(defaults->objectForKey("bool"), PlistValue("YES"));

  HVRegisterDouble("double", 0.1);  // single precision
  // The value passes through a float, so 0.1 comes back as the nearest single-precision number
  // widened to double.
  EXPECT_EQ(HVDoubleForKey("double"), 0.10000000149011612);

  HVFlushDefaults();
  // A second store opened on the same path must find the value, which shows that the flush wrote
  // it out.
  EXPECT_EQ(UserDefaults(path).integerForKey("int"), -42);
}

TEST_F(HVDefaultsTest, NilAndMissingKeysReadAsNothing) {
  HVRegisterInt(std::nullopt, 1);
  HVRegisterBool(std::nullopt, true);
  HVRegisterDouble(std::nullopt, 1);
  HVRegisterString(std::nullopt, "x");
  HVRegisterString("nilString", std::nullopt);
  HVRegisterColor(std::nullopt, Color::whiteColor());
  HVRegisterColor("nilColor", std::nullopt);
  Matrix m(1, 1);
  HVRegisterMatrix(std::nullopt, m);
  EXPECT_FALSE(defaults->hasKey("nilString"));
  EXPECT_FALSE(defaults->hasKey("nilColor"));
  // Synchronizing succeeds with nothing to write, and creates no file.
  EXPECT_TRUE(defaults->synchronize());
  EXPECT_FALSE(std::filesystem::exists(path));  // nothing was ever stored

  for (const HVDefaultsKey& key : {HVDefaultsKey(), HVDefaultsKey("never")}) {
    EXPECT_EQ(HVIntForKey(key), 0);
    EXPECT_FALSE(HVBoolForKey(key));
    EXPECT_EQ(HVDoubleForKey(key), 0.0);
    EXPECT_FALSE(HVStringForKey(key));
  }
  // A nil key and an absent key differ for colours: the first reads as the clear colour, the
  // second as no colour.
  EXPECT_EQ(HVColorForKey(std::nullopt), Color::clearColor());
  EXPECT_FALSE(HVColorForKey("never"));
  // The key exists here, but its text names a space that the colour reader does not know.
  HVRegisterString("hsb", "HSB 0.1 0.2 0.3");
  EXPECT_FALSE(HVColorForKey("hsb"));
}

TEST_F(HVDefaultsTest, UnboundHelpersDoNothing) {
  HVSetDefaults(nullptr);
  HVRegisterInt("int", 5);
  HVRegisterString("s", "x");
  EXPECT_EQ(HVIntForKey("int"), 0);
  EXPECT_FALSE(HVStringForKey("s"));
  EXPECT_FALSE(HVColorForKey("s"));
  HVFlushDefaults();
  // Bound again only to look at the store: the writes made while unbound must not turn up in it.
  HVSetDefaults(defaults.get());
  EXPECT_FALSE(defaults->hasKey("int"));
  EXPECT_FALSE(defaults->hasKey("s"));
}

TEST_F(HVDefaultsTest, InitDefaultsBindsTheStandardDefaults) {
  HVInitDefaults();
  // The standard defaults outlive this test, so the probe key is unusual and is removed at the
  // end. TearDown clears the binding made here.
  HVRegisterInt("hvInitDefaultsProbe", 17);
  EXPECT_EQ(UserDefaults::standardUserDefaults().integerForKey("hvInitDefaultsProbe"), 17);
  UserDefaults::standardUserDefaults().removeObjectForKey("hvInitDefaultsProbe");
}

TEST_F(HVDefaultsTest, ControlsWithoutStoredValuesKeepTheirState) {
  Field f;
  PopUp p;
  Matrix m(2, 2);
  Well w;
  HVInitIntIn("none", f);
  HVInitDoubleIn("none", f);
  HVInitStringIn("none", f);
  HVInitBoolIn("none", f);
  HVInitPopupIn("none", p);
  HVInitTagIn("none", m);
  HVInitMatrixIn("none", m);
  HVInitColorIn("none", w);
  // The starting values are what a missing key must leave behind; a helper that wrote a fallback 0
  // or empty text would fail here.
  EXPECT_EQ(f.i, -1);
  EXPECT_EQ(f.d, -1);
  EXPECT_EQ(f.s, "initial");
  EXPECT_EQ(f.state, -1);
  EXPECT_EQ(p.index, 0);
  EXPECT_EQ(m.tag, 0);
  EXPECT_EQ(m.cells[3].s, "cell3");
  EXPECT_EQ(w.c, Color::whiteColor());
  // A value that is not text counts as missing too.
  defaults->setObject(PlistValue(PlistValue::Array{"1"}), "array");
  HVInitIntIn("array", f);
  EXPECT_EQ(f.i, -1);
}

TEST_F(HVDefaultsTest, ControlsTakeStoredValues) {
  HVRegisterString("text", "12.75 units");
  HVRegisterBool("on", true);
  HVRegisterBool("off", false);
  HVRegisterInt("index", 2);
  HVRegisterInt("badIndex", 9);
  HVRegisterColor("color", Color::deviceCMYK(0, 0, 0, 1, 1));
  HVRegisterString("hsb", "HSB 1 1 1");

  Field f;
  // One text serves three controls: the integer and double readers use the number at its start,
  // giving 12 and 12.75, and the string reader takes it whole.
  HVInitIntIn("text", f);
  HVInitDoubleIn("text", f);
  HVInitStringIn("text", f);
  EXPECT_EQ(f.i, 12);
  EXPECT_EQ(f.d, 12.75);
  EXPECT_EQ(f.s, "12.75 units");
  HVInitBoolIn("on", f);
  EXPECT_EQ(f.state, 1);
  HVInitBoolIn("off", f);
  EXPECT_EQ(f.state, 0);

  PopUp p;
  HVInitPopupIn("index", p);
  EXPECT_EQ(p.index, 2);
  HVInitPopupIn("badIndex", p);  // no such item: the selection stays
  EXPECT_EQ(p.index, 2);

  Matrix m(1, 1);
  HVInitTagIn("index", m);
  EXPECT_EQ(m.tag, 2);

  Well w;
  HVInitColorIn("color", w);
  EXPECT_EQ(w.c, Color::deviceCMYK(0, 0, 0, 1, 1));
  // Unlike a missing key, which keeps the well's colour, text that cannot be read replaces it with
  // nothing.
  HVInitColorIn("hsb", w);
  EXPECT_FALSE(w.c);  // an unreadable colour gives the well nil
}

TEST_F(HVDefaultsTest, MatricesAreStoredCellByCell) {
  Matrix grid(2, 3);
  HVRegisterMatrix("Grid", grid);
  for (int r = 0; r < 2; ++r)
    for (int c = 0; c < 3; ++c)
      EXPECT_EQ(defaults->stringForKey("Grid." + std::to_string(r) + "." + std::to_string(c)),
                "cell" + std::to_string(r * 3 + c));
  // Only the cells have entries, named key.row.column; nothing is stored under the bare key.
  EXPECT_TRUE(defaults->objectForKey("Grid").isNil());

  // An empty second store holds just one cell, which shows that loading treats each cell
  // separately.
  UserDefaults other(testsupport::makeTempDir("hvdefaults") + "/Orvella3.plist");
  HVSetDefaults(&other);
  HVRegisterString("Grid.1.0", "stored");
  Matrix fresh(2, 3);
  HVInitMatrixIn("Grid", fresh);
  // Row 1, column 0 is cell 1 * 3 + 0 = 3; the others have no entry and keep their own text.
  for (size_t k = 0; k < fresh.cells.size(); ++k)
    EXPECT_EQ(fresh.cells[k].s, k == 3 ? "stored" : "cell" + std::to_string(k)) << k;
}

TEST_F(HVDefaultsTest, StoringFromControlsAnswersTheValue) {
  Field f;
  f.i = 7;
  f.d = 0.1;
  f.s = "text";
  EXPECT_EQ(HVRegisterIntFrom("int", f), 7);
  // The answer is the control's own double, while the store keeps only single precision, so the
  // two differ for 0.1.
  EXPECT_EQ(HVRegisterDoubleFrom("double", f), 0.1);  // full precision answered
  EXPECT_EQ(HVDoubleForKey("double"), static_cast<double>(0.1f));
  EXPECT_EQ(HVRegisterStringFrom("string", f), "text");
  // The state is taken from the integer value, and 7 is answered as 1, not as 7.
  EXPECT_EQ(HVRegisterBoolFrom("bool", f), 1);
  EXPECT_TRUE(HVBoolForKey("bool"));
  f.i = 0;
  EXPECT_EQ(HVRegisterBoolFrom("bool", f), 0);
  EXPECT_EQ(defaults->objectForKey("bool"), PlistValue("NO"));

  PopUp p;
  p.index = 3;
  EXPECT_EQ(HVRegisterPopupFrom("popup", p), 3);
  Matrix m(1, 1);
  m.tag = 5;
  EXPECT_EQ(HVRegisterTagFrom("tag", m), 5);
  Well w;
  w.c = Color::calibratedRGB(0, 1, 0, 1);
  EXPECT_EQ(HVRegisterColorFrom("well", w), Color::calibratedRGB(0, 1, 0, 1));
  EXPECT_EQ(HVIntForKey("int"), 7);
  EXPECT_EQ(HVIntForKey("popup"), 3);
  EXPECT_EQ(HVIntForKey("tag"), 5);
  EXPECT_EQ(HVStringForKey("string"), "text");
  EXPECT_EQ(HVStringForKey("well"), "RGB 0.000 1.000 0.000");
}

}  // namespace
