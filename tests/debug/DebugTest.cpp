// The Debug module loaded from its build: the bit manipulator against the
// parity of masked bits computed here, channel selection against the table
// of the definition, and both panels' cells.
#include <QButtonGroup>
#include <QCheckBox>
#include <QRadioButton>
#include <QTest>
#include <gtest/gtest.h>

#include <bit>
#include <random>

#include "engine/ActionFixtures.h"
#include "engine/core/Action.h"
#include "engine/core/ActionData.h"
#include "engine/modules/Interface.h"
#include "platform/ClassRegistry.h"
#include "support/ModuleTestSupport.h"

namespace {

using Image = action_fixtures::RowImage;

// The actions and panels are looked up by root name, so the built modules have to be there before
// each test.
class DebugModule : public ::testing::Test {
 protected:
  void SetUp() override { testsupport::sharedManagerWithBuiltModules(); }
};

// The panel writes its defaults into the data, so a test changes only the keys it is about. The
// later checks show what these are: the identity masks for the bit manipulator and Maximum
// switched on for channel selection.
std::shared_ptr<ActionData> dataFor(const std::string& root) {
  auto data = ActionData::engineDataForRootName(root);
  data->interface()->modifyDataToReflectDefaults(*data);
  return data;
}

// Every byte value in the colour channels, opaque.
std::shared_ptr<Image> everyValue(bool cmyka) {
  auto image = std::make_shared<Image>(256, 1, cmyka);
  const int n = cmyka ? 5 : 4;
  // Column x holds the value x in each channel but the last, which is alpha. In CMYKA that
  // includes black. A result at column v is therefore the answer for input v.
  for (int x = 0; x < 256; ++x)
    for (int c = 0; c < n; ++c) image->at(x, 0)[c] = uint8_t(c == n - 1 ? 255 : x);
  return image;
}

TEST_F(DebugModule, BitManipulatorGivesTheParityOfMaskedBits) {
  std::array<int, 8> gray{}, reverse{}, parity{}, identity{};
  for (int k = 0; k < 8; ++k) {
    identity[k] = 1 << k;
    reverse[k] = 1 << (7 - k);
    // Output bit k of the Gray code is bit k xor bit k + 1, so its mask has both bits. Bit 7 has
    // no upper neighbour and stands alone as 128.
    gray[k] = k < 7 ? (1 << k) | (1 << (k + 1)) : 128;
    // Only output bit 0 has a mask, covering the whole byte, so the result is 1 for an odd number
    // of set bits and 0 otherwise.
    parity[k] = k == 0 ? 255 : 0;
  }
  const struct {
    const char* name;
    std::array<int, 8> masks;
    std::vector<std::pair<int, int>> worked;
  } cases[] = {{"identity", identity, {{173, 173}}},
               {"reversed bits", reverse, {{1, 128}, {6, 96}}},
               {"Gray code", gray, {{6, 5}, {255, 128}}},
               {"parity", parity, {{7, 1}, {3, 0}}}};
  for (bool cmyka : {false, true})
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (cmyka ? " CMYKA" : " RGBA"));
      auto data = dataFor("BitManipulator");
      for (int k = 0; k < 8; ++k) data->setInt(c.masks[k], "Mask" + std::to_string(k));
      auto out = action_fixtures::runAction(data, everyValue(cmyka));
      ASSERT_TRUE(out);
      const int n = cmyka ? 5 : 4;
      for (int v = 0; v < 256; ++v) {
        int want = 0;
        // Output bit k is 1 when v has an odd number of bits in common with mask k. Gray code of
        // 6: masks 3, 6 and 12 share one, two and one bits with it, giving 1, 0, 1 from the bottom
        // up, which is 5.
        for (int k = 0; k < 8; ++k) want |= (std::popcount(unsigned(v & c.masks[k])) & 1) << k;
        for (int ch = 0; ch < n - 1; ++ch) ASSERT_EQ(out->at(v, 0)[ch], want) << v;
        ASSERT_EQ(out->at(v, 0)[n - 1], 255);
      }
      // The worked pairs are literal, so they check the result apart from the parity formula
      // above.
      for (const auto& [in, result] : c.worked) EXPECT_EQ(out->at(in, 0)[0], result) << in;
    }
}

TEST_F(DebugModule, SelectChannelTakesTheBrightestOrDarkest) {
  const struct {
    bool maximum, cmyka;
    std::vector<uint8_t> in, out;
  } cases[] = {
      {true, false, {10, 200, 30, 77}, {200, 200, 200, 77}},
      {false, false, {10, 200, 30, 77}, {10, 10, 10, 77}},
      {true, true, {100, 80, 60, 40, 9}, {40, 40, 40, 40, 9}},   // black takes part in the least ink
      {false, true, {100, 80, 60, 40, 9}, {100, 100, 100, 40, 9}},
  };
  for (const auto& c : cases) {
    auto data = dataFor("SelectChannel");
    data->setBool(c.maximum, "Maximum");
    auto source = std::make_shared<Image>(1, 1, c.cmyka);
    // The input must have exactly one byte per channel, 4 for RGBA and 5 for CMYKA, as it is
    // copied straight into the single pixel.
    std::copy(c.in.begin(), c.in.end(), source->at(0, 0));
    auto out = action_fixtures::runAction(data, source);
    ASSERT_TRUE(out);
    EXPECT_EQ(std::vector<uint8_t>(out->at(0, 0), out->at(0, 0) + c.in.size()), c.out)
        << (c.maximum ? "maximum " : "minimum ") << (c.cmyka ? "CMYKA" : "RGBA");
  }
  EXPECT_TRUE(dataFor("SelectChannel")->boolForKey("Maximum"));
}

TEST_F(DebugModule, PanelsShowAndStoreTheirCells) {
  auto bits = dataFor("BitManipulator");
  auto panel = bits->interface();
  panel->updateToReflectEngineData(*bits);
  ASSERT_TRUE(panel->inspectorView());
  // Check boxes are found by name, row then column. Row r stands for mask 7 − r and column c for
  // input bit 7 − c.
  auto cell = [&](int r, int c) { return panel->inspectorView()->findChild<QCheckBox*>(QString("bit%1%2").arg(r).arg(c)); };
  // The identity: the diagonal from the top left (bit 7 of mask 7) to the bottom right.
  for (int r = 0; r < 8; ++r)
    for (int c = 0; c < 8; ++c) ASSERT_EQ(cell(r, c)->isChecked(), r == c) << r << "," << c;
  panel->inspectorView()->window()->show();
  // The click below is sent to a widget in this window, so the test waits until the window is
  // really on screen.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(panel->inspectorView()->window()));
  QTest::mouseClick(cell(0, 7), Qt::LeftButton, {}, QPoint(cell(0, 7)->width() / 2, cell(0, 7)->height() / 2));  // input bit 0 into output bit 7
  panel->modifyDataToReflectSettings(*bits);
  // The click adds bit 0 to the 128 already in mask 7. Mask 0 is checked as well, to show that the
  // other end of the grid did not change.
  EXPECT_EQ(bits->intForKey("Mask7"), 128 | 1);
  EXPECT_EQ(bits->intForKey("Mask0"), 1);

  auto select = dataFor("SelectChannel");
  auto choice = select->interface();
  choice->updateToReflectEngineData(*select);
  auto* darkest = choice->inspectorView()->findChild<QRadioButton*>("darkest");
  auto* brightest = choice->inspectorView()->findChild<QRadioButton*>("brightest");
  ASSERT_TRUE(darkest && brightest);
  EXPECT_TRUE(brightest->isChecked());
  choice->inspectorView()->window()->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(choice->inspectorView()->window()));
  // Clicks near the left edge, where the button's indicator is, since the widget may be wider than
  // its label.
  QTest::mouseClick(darkest, Qt::LeftButton, {}, QPoint(5, darkest->height() / 2));
  choice->modifyDataToReflectSettings(*select);
  // Choosing the darkest has to clear the brightest, and the stored flag follows only once the
  // panel writes its settings back.
  EXPECT_FALSE(select->boolForKey("Maximum"));
}

}  // namespace
