// The convolution panel, built from its nib in the widget application and
// driven through its widgets as a user would: defaults, showing and writing
// the data, mirrored editing and the sum of the weights.
#include "Edge/ConvolutionParameters.h"
#include "support/ModuleTestSupport.h"
#include "engine/core/ActionData.h"
#include "engine/modules/Interface.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

#include <set>
#include <utility>

namespace {

using namespace convolution;
using Cell = std::pair<int, int>;

// Each test gets new convolution data and the panel made from it, already showing that data.
// Widgets are found by object name below the inspector view, so the names in the nib are part of
// what is tested.
class ConvolutionPanel : public ::testing::Test {
 protected:
  void SetUp() override {
    testsupport::sharedManagerWithBuiltModules();
    data = ActionData::engineDataForRootName(rootName);
    panel = data->interface();
    ASSERT_TRUE(panel);
    ASSERT_TRUE(panel->inspectorView());
  }

  template <class T>
  T* control(const QString& name) const {
    // The result is also null when a widget of that name exists but is not a T; the failure then
    // reports the name.
    T* found = panel->inspectorView()->findChild<T*>(name);
    EXPECT_TRUE(found) << name.toStdString();
    return found;
  }
  // Row first, then column, one digit each: cell(1, 2) looks for "cell12".
  QLineEdit* cell(int r, int c) const { return control<QLineEdit>(QStringLiteral("cell%1%2").arg(r).arg(c)); }
  QString text(int r, int c) const { return cell(r, c)->text(); }

  // Replaces the field's text key by key, through its validator.
  static void type(QLineEdit* field, const QString& keys) {
    // With everything selected, the first key replaces the old text; without keys, Delete removes
    // it.
    field->selectAll();
    if (keys.isEmpty()) {
      QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
      QCoreApplication::sendEvent(field, &del);
    }
    // Key events make the field emit textEdited, which setText does not, and mirroring hangs on
    // that signal. The key code can be 0 because the field takes the character from the event's
    // text.
    for (QChar ch : keys) {
      QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
      QCoreApplication::sendEvent(field, &press);
    }
  }

  // Every cell other than the listed ones is empty.
  void expectOnlyFilled(const std::set<Cell>& filled, const QString& value) const {
    // A null QString equals an empty one, so a cleared field passes as not filled.
    for (int r = 0; r < kSize; ++r)
      for (int c = 0; c < kSize; ++c)
        EXPECT_EQ(text(r, c), filled.count({r, c}) ? value : QString()) << "cell " << r << ", " << c;
  }
  void clearCells() {
    for (int r = 0; r < kSize; ++r)
      for (int c = 0; c < kSize; ++c) cell(r, c)->clear();
  }

  std::shared_ptr<ActionData> data;
  std::shared_ptr<Interface> panel;
};

TEST_F(ConvolutionPanel, NewDataCarriesTheIdentityKernelAndTheComment) {
  auto fresh = ActionData::engineDataForRootName(rootName);
  for (int r = 0; r < kSize; ++r)
    for (int c = 0; c < kSize; ++c) {
      // A zero weight has to be stored, not merely absent, so presence is checked apart from the
      // value.
      ASSERT_FALSE(fresh->objectForKey(matrixKey(r, c)).isNil()) << r << ", " << c;
      EXPECT_EQ(fresh->intForKey(matrixKey(r, c)), r == 4 && c == 4 ? 1 : 0) << r << ", " << c;
    }
  EXPECT_EQ(fresh->intForKey(denominatorKey), 1);
  EXPECT_EQ(fresh->doubleForKey(biasKey), 0.0);
  EXPECT_TRUE(fresh->boolForKey(flipHorizontalKey));
  EXPECT_TRUE(fresh->boolForKey(flipVerticalKey));
  EXPECT_TRUE(fresh->boolForKey(chromaKey));
  EXPECT_FALSE(fresh->boolForKey(alphaKey));
  EXPECT_EQ(fresh->comment(), "Free 9 x 9 convolution kernel");
  // The action settings every action shares stay as the base set them.
  EXPECT_EQ(fresh->intensity(), 1.0);
  EXPECT_EQ(fresh->compositing(), "Copy");

  // The panel shows them: only the centre cell has a number.
  expectOnlyFilled({{4, 4}}, "1");
  EXPECT_EQ(control<QLineEdit>("denominator")->text(), "1");
  EXPECT_EQ(control<QLineEdit>("bias")->text(), "0.0");
  EXPECT_TRUE(control<QCheckBox>("chroma")->isChecked());
  EXPECT_FALSE(control<QCheckBox>("alpha")->isChecked());
  EXPECT_TRUE(control<QCheckBox>("flipH")->isChecked());
  EXPECT_TRUE(control<QCheckBox>("flipV")->isChecked());
  EXPECT_EQ(panel->initialFirstResponder(), cell(4, 4));
}

TEST_F(ConvolutionPanel, ShowsAndWritesBackEveryParameter) {
  auto shown = ActionData::engineDataForRootName(rootName);
  // Mixes zeros with weights of both signs: cell (1, 0) gets 11 + 1 = 12, (0, 1) gets -11, and (0,
  // 5) gets 0 because 15 is divisible by 5.
  for (int r = 0; r < kSize; ++r)
    for (int c = 0; c < kSize; ++c) shown->setInt((r * 7 + c * 3) % 5 == 0 ? 0 : (r - c) * 11 + r, matrixKey(r, c));
  // One above the lowest int, so the field must hold a sign and ten digits.
  shown->setInt(-2147483647, matrixKey(0, 0));
  shown->setInt(37, denominatorKey);
  shown->setDouble(-0.125, biasKey);
  shown->setBool(false, chromaKey);
  shown->setBool(true, alphaKey);
  shown->setBool(false, flipHorizontalKey);
  shown->setBool(true, flipVerticalKey);
  panel->updateToReflectEngineData(*shown);

  EXPECT_EQ(text(0, 0), "-2147483647");
  EXPECT_EQ(text(1, 0), "12");
  EXPECT_EQ(text(0, 5), QString());  // a zero weight shows empty
  EXPECT_EQ(control<QLineEdit>("denominator")->text(), "37");
  EXPECT_EQ(control<QLineEdit>("bias")->text(), "-12.5");  // percent, one decimal
  EXPECT_FALSE(control<QCheckBox>("chroma")->isChecked());
  EXPECT_TRUE(control<QCheckBox>("alpha")->isChecked());
  EXPECT_FALSE(control<QCheckBox>("flipH")->isChecked());
  EXPECT_TRUE(control<QCheckBox>("flipV")->isChecked());

  // Starts without any values, so what is compared below can only have come from the widgets.
  auto written = std::make_shared<ActionData>();
  panel->modifyDataToReflectSettings(*written);
  for (const std::string& key : {denominatorKey, biasKey, chromaKey, alphaKey, flipHorizontalKey, flipVerticalKey})
    EXPECT_EQ(written->objectForKey(key), shown->objectForKey(key)) << key;
  // Cells shown empty must come back as 0, the weight they stood for.
  for (int r = 0; r < kSize; ++r)
    for (int c = 0; c < kSize; ++c)
      EXPECT_EQ(written->intForKey(matrixKey(r, c)), shown->intForKey(matrixKey(r, c))) << r << ", " << c;

  // The bias field keeps one decimal of a percent.
  shown->setDouble(0.12345, biasKey);
  panel->updateToReflectEngineData(*shown);
  EXPECT_EQ(control<QLineEdit>("bias")->text(), "12.3");
  panel->modifyDataToReflectSettings(*written);
  // Writing reads the field's text and not the value last shown: 0.12345 is shown as 12.3 percent
  // and returns as 0.123.
  EXPECT_DOUBLE_EQ(written->doubleForKey(biasKey), 0.123);
}

TEST_F(ConvolutionPanel, AnEditIsMirroredAsTheSwitchesSay) {
  // The filled set includes the edited cell itself.
  struct Case {
    const char* name;
    bool flipH, flipV;
    Cell edited;
    std::set<Cell> filled;
  };
  // Left-right mirroring takes column c to 8 - c and top-bottom takes row r to 8 - r, so (1, 2)
  // reaches (1, 6), (7, 2) and (7, 6). Row 4 and column 4 are their own images, which leaves two
  // cells for an edit on an axis and one for the centre.
  const Case cases[] = {
      {"both", true, true, {1, 2}, {{1, 2}, {1, 6}, {7, 2}, {7, 6}}},
      {"left-right", true, false, {1, 2}, {{1, 2}, {1, 6}}},
      {"top-bottom", false, true, {1, 2}, {{1, 2}, {7, 2}}},
      {"none", false, false, {1, 2}, {{1, 2}}},
      {"centre row", true, true, {4, 0}, {{4, 0}, {4, 8}}},
      {"centre column", true, true, {8, 4}, {{8, 4}, {0, 4}}},
      {"centre", true, true, {4, 4}, {{4, 4}}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    // Mirrored numbers of the previous case would otherwise count as filled.
    clearCells();
    control<QCheckBox>("flipH")->setChecked(k.flipH);
    control<QCheckBox>("flipV")->setChecked(k.flipV);
    type(cell(k.edited.first, k.edited.second), "5");
    expectOnlyFilled(k.filled, "5");
    // Typing 0 empties the mirrored cells; the edited one keeps what was typed.
    type(cell(k.edited.first, k.edited.second), "0");
    std::set<Cell> mirrored = k.filled;
    mirrored.erase(k.edited);
    for (const Cell& c : mirrored) EXPECT_EQ(text(c.first, c.second), QString()) << c.first << ", " << c.second;
    EXPECT_EQ(text(k.edited.first, k.edited.second), "0");
  }

  // Negative numbers mirror as typed; letters never reach a cell.
  clearCells();
  control<QCheckBox>("flipH")->setChecked(true);
  control<QCheckBox>("flipV")->setChecked(true);
  // The validator refuses the x, so the field and its images end with -12.
  type(cell(2, 3), "-1x2");
  EXPECT_EQ(text(2, 3), "-12");
  expectOnlyFilled({{2, 3}, {2, 5}, {6, 3}, {6, 5}}, "-12");
  // Showing data is no edit and mirrors nothing.
  auto shown = ActionData::engineDataForRootName(rootName);
  // Both switches are on in new data, so an edit of (0, 1) would also fill (0, 7).
  shown->setInt(9, matrixKey(0, 1));
  panel->updateToReflectEngineData(*shown);
  EXPECT_EQ(text(0, 1), "9");
  EXPECT_EQ(text(0, 7), QString());
}

TEST_F(ConvolutionPanel, TheSumOfTheWeightsIsAtLeastOne) {
  // Sums below 1 are raised to 1, the empty grid included. Twice 2147483647 must stop at the
  // largest int; wrapped to 32 bits it would be -2 and show as 1.
  const struct {
    std::vector<std::pair<Cell, int>> weights;
    QString shown;
  } cases[] = {
      {{{{0, 0}, -3}}, "1"},
      {{{{1, 1}, 2}, {{3, 7}, -5}}, "1"},  // -3 again
      {{}, "1"},
      {{{{4, 4}, 8}, {{3, 4}, 4}, {{5, 4}, 4}}, "16"},
      {{{{0, 0}, 2147483647}, {{8, 8}, 2147483647}}, "2147483647"},
  };
  QPushButton* button = control<QPushButton>("calculateDenominator");
  for (const auto& k : cases) {
    SCOPED_TRACE(k.shown.toStdString());
    clearCells();
    // Set without textEdited, so nothing is mirrored; typed with both switches on, the 2 at (1, 1)
    // would fill four cells and change the sum.
    for (const auto& [at, w] : k.weights) cell(at.first, at.second)->setText(QString::number(w));
    button->click();
    EXPECT_EQ(control<QLineEdit>("denominator")->text(), k.shown);
  }
}

TEST_F(ConvolutionPanel, TextThatIsNoNumberReadsAsZero) {
  // setText goes past the validator, which would keep these letters out if they were typed.
  cell(2, 2)->setText("abc");
  cell(3, 3)->setText("12abc");
  control<QLineEdit>("denominator")->setText("x");
  control<QLineEdit>("bias")->setText("fifty");
  panel->modifyDataToReflectSettings(*data);
  EXPECT_EQ(data->intForKey(matrixKey(2, 2)), 0);
  EXPECT_EQ(data->intForKey(matrixKey(3, 3)), 12);  // as far as it is a number
  // The lower bound of 1 belongs to the sum button; a denominator that is no number is written as
  // 0.
  EXPECT_EQ(data->intForKey(denominatorKey), 0);
  EXPECT_EQ(data->doubleForKey(biasKey), 0.0);
  panel->updateToReflectEngineData(*data);
  EXPECT_EQ(text(2, 2), QString());
  EXPECT_EQ(control<QLineEdit>("denominator")->text(), "0");

  // Mirroring a cell that reads as 0 empties its mirror images.
  cell(2, 6)->setText("4");
  cell(2, 2)->setText("a");
  // setText does not emit textEdited, so the signal is sent by hand to stand for an edit. (2, 6)
  // is the left-right image of (2, 2).
  emit cell(2, 2)->textEdited("a");
  EXPECT_EQ(text(2, 6), QString());
}

TEST_F(ConvolutionPanel, ControlsTheHostKeepsStopReachingAFreedPanel) {
  // The host moved the inspector view into a window of its own.
  std::unique_ptr<QWidget> kept(panel->inspectorView());
  // Without its parent the view is owned by kept alone and outlives the panel.
  kept->setParent(nullptr);
  // The widgets are looked up now because control() goes through the panel, which is gone after
  // the reset.
  QLineEdit* edited = cell(1, 2);
  QLineEdit* mirror = cell(1, 6);
  QLineEdit* denominator = control<QLineEdit>("denominator");
  QPushButton* button = control<QPushButton>("calculateDenominator");
  panel.reset();
  type(edited, "5");
  EXPECT_EQ(edited->text(), "5");
  // The left-right switch is still on, yet no mirroring happens once the panel is gone.
  EXPECT_EQ(mirror->text(), QString());
  button->click();
  // A working button would show 6, the centre's 1 plus the 5 just typed.
  EXPECT_EQ(denominator->text(), "1");  // as shown before, not the new sum
}

}  // namespace
