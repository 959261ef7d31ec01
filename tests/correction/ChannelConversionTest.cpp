// The channel mixers, loaded from the built module and run through the row
// pipeline, against a mix computed here pixel by pixel from the weights
// (the full sum, no skipping), in both models and across them; then the
// worked cases and the grid panels.
#include "Correction/CorrectionParameters.h"
#include "engine/ActionFixtures.h"
#include "engine/core/Action.h"
#include "engine/core/ActionData.h"
#include "engine/modules/Interface.h"
#include "platform/ClassRegistry.h"
#include "engine/ActionFixtures.h"
#include "support/ModuleTestSupport.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QWidget>
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using Image = action_fixtures::RowImage;
using Grid = std::vector<std::vector<double>>;  // [input row][output column]
using channelconversion::key;

// Builds an (n + 1) by n grid. Rows 0 to n - 1 hold the weights of the input channels, and the
// extra last row holds the constant offset of each output, left at zero here. The other helpers
// rely on this shape, finding the offset at row n.
Grid identity(int n) {
  Grid g(size_t(n + 1), std::vector<double>(size_t(n), 0.0));
  for (int i = 0; i < n; ++i) g[size_t(i)][size_t(i)] = 1.0;
  return g;
}

// The same seed gives the same bytes, so a failure can be repeated. The unsigned product wraps
// modulo 2^32, which is well defined.
std::shared_ptr<Image> noise(bool cmyka, uint32_t seed) {
  auto image = std::make_shared<Image>(37, 5, cmyka);
  for (uint8_t& b : image->bytes()) {
    seed = seed * 1664525u + 1013904223u;
    // The top byte is taken because the low bits of such a generator repeat after short periods.
    b = uint8_t(seed >> 24);
  }
  return image;
}

// Every cell of the grid is written, zeros included, so no default weight of the action survives
// into the mix.
std::shared_ptr<Image> run(const std::string& root, const Grid& g, const std::shared_ptr<Image>& source) {
  auto data = ActionData::engineDataForRootName(root);
  for (size_t i = 0; i < g.size(); ++i)
    for (size_t j = 0; j < g[i].size(); ++j) data->setDouble(g[i][j], key(int(i), int(j)));
  return action_fixtures::runAction(data, source);
}

// One output: floor((Σ in_i · round(w · 65536) + round(offset · 65536 · 255)) / 65536), clamped.
int output(const Grid& g, const std::vector<int>& in, int j) {
  // The number of inputs also serves as the index of the offset row.
  const int n = int(in.size());
  // The sum is kept in 64 bits, since large weights times 255 pass the range of 32. Rounding is by
  // floor(x + 0.5), for the offset here and for each weight below.
  long long s = (long long)std::floor(g[size_t(n)][size_t(j)] * 65536.0 * 255.0 + 0.5);
  for (int i = 0; i < n; ++i) s += in[size_t(i)] * (long long)std::floor(g[size_t(i)][size_t(j)] * 65536.0 + 0.5);
  // Integer division in C++ cuts towards zero, so a negative sum needs its own form to get the
  // floor: s = -1 gives -(65536 / 65536) = -1.
  const long long q = s >= 0 ? s / 65536 : -((-s + 65535) / 65536);
  return q <= 0 ? 0 : q > 255 ? 255 : int(q);
}

// The pixel's inputs in the action's model, and the results stored back.
std::vector<uint8_t> reference(bool cmykAction, const Grid& g, Image& image) {
  // Works on a copy, so the caller's image stays as the source. In each branch the inputs are
  // gathered before the first result is stored; otherwise a later output would read an already
  // mixed channel.
  std::vector<uint8_t> out = image.bytes();
  const int n = image.channels();
  for (size_t p = 0; p < out.size(); p += size_t(n)) {
    uint8_t* px = out.data() + p;
    if (!cmykAction && n == 4) {
      std::vector<int> in{px[0], px[1], px[2], px[3]};
      for (int j = 0; j < 4; ++j) px[j] = uint8_t(output(g, in, j));
    } else if (!cmykAction) {  // CMYK layer: light values, black aside
      // Inks become light values by 255 - v and go back the same way. The black at px[3] is
      // neither read nor written, and the fourth input and output are the alpha at px[4].
      std::vector<int> in{255 - px[0], 255 - px[1], 255 - px[2], px[4]};
      for (int j = 0; j < 3; ++j) px[j] = uint8_t(255 - output(g, in, j));
      px[4] = uint8_t(output(g, in, 3));
    } else if (n == 5) {
      std::vector<int> in{px[0], px[1], px[2], px[3], px[4]};
      for (int j = 0; j < 5; ++j) px[j] = uint8_t(output(g, in, j));
    } else {  // RGB layer: inks without black
      // The layer has no black, so that input is 0 and output column 3 is dropped. Alpha is input
      // and output 4 of the grid but byte 3 of the pixel.
      std::vector<int> in{255 - px[0], 255 - px[1], 255 - px[2], 0, px[3]};
      for (int j = 0; j < 3; ++j) px[j] = uint8_t(255 - output(g, in, j));
      px[3] = uint8_t(output(g, in, 4));
    }
  }
  return out;
}

class ChannelConversion : public ::testing::Test {
 protected:
  // The modules have to be loaded before a test asks for an action by its root name.
  void SetUp() override { testsupport::sharedManagerWithBuiltModules(); }
};

TEST_F(ChannelConversion, MatchesThePerPixelReferenceInBothModels) {
  for (bool cmykAction : {false, true}) {
    const int n = cmykAction ? 5 : 4;
    const std::string root = cmykAction ? channelconversion::cmykRootName : channelconversion::rgbRootName;
    std::vector<Grid> grids{identity(n)};
    Grid scaled = identity(n);  // no other channel: the skipped form
    // For n = 4 the diagonal is 0.3, 0.7, 1.1, 1.5 and the offsets are 0, -0.1, -0.2, -0.3, so
    // weights on both sides of 1 are covered.
    for (int j = 0; j < n; ++j) scaled[size_t(j)][size_t(j)] = 0.3 + 0.4 * j, scaled[size_t(n)][size_t(j)] = -0.1 * j;
    grids.push_back(scaled);
    // The seed runs on from one dense grid to the next, so the four differ.
    uint32_t seed = 7;
    for (int k = 0; k < 4; ++k) {  // dense mixes with negative weights
      Grid g = identity(n);
      for (auto& row : g)
        for (double& w : row) {
          seed = seed * 1664525u + 1013904223u;
          // The top 12 bits give 0 to 4095, hence weights from about -1.37 to 1.36. The offset row
          // is filled as well; identity(n) only lends the shape.
          w = double(int(seed >> 20) - 2048) / 1500.0;
        }
      grids.push_back(g);
    }
    for (size_t gi = 0; gi < grids.size(); ++gi)
      for (bool cmyka : {false, true}) {
        SCOPED_TRACE(root + (cmyka ? " on CMYKA" : " on RGBA") + " grid " + std::to_string(gi));
        auto source = noise(cmyka, uint32_t(gi * 31 + 1));
        auto out = run(root, grids[gi], source);
        ASSERT_TRUE(out);
        // The reference is computed from source after the run, so this comparison relies on the
        // action having left source as it was.
        EXPECT_EQ(out->bytes(), reference(cmykAction, grids[gi], *source));
        if (gi == 0) {
          // Holds across models because 255 - (255 - v) = v, and because a layer's black is left
          // alone by the RGB action.
          EXPECT_EQ(out->bytes(), source->bytes());  // the identity, also across models
        }
      }
  }
}

// Gives the red result of one RGBA pixel, or -1 when the run yields no image, a value that no byte
// can equal. The pixel needs at least four entries.
int red(const Grid& g, std::vector<uint8_t> pixel) {
  auto image = std::make_shared<Image>(1, 1, false);
  for (int c = 0; c < 4; ++c) image->at(0, 0)[c] = pixel[size_t(c)];
  auto out = run(channelconversion::rgbRootName, g, image);
  return out ? out->at(0, 0)[0] : -1;
}

TEST_F(ChannelConversion, WorkedCases) {
  Grid swap = identity(4);
  // The first index is the input and the second the output: blue now feeds red, and red feeds
  // blue.
  swap[0][0] = swap[2][2] = 0.0;
  swap[0][2] = swap[2][0] = 1.0;
  auto image = std::make_shared<Image>(1, 1, false);
  image->set(0, 0, {10, 20, 30, 40, 0});
  auto out = run(channelconversion::rgbRootName, swap, image);
  ASSERT_TRUE(out);
  EXPECT_EQ(out->pixel(0, 0), (action_fixtures::Px{30, 20, 10, 40, 0}));

  Grid invert = identity(4);
  // An offset of 1 stands for 255, so 100 becomes 255 - 100 = 155.
  invert[0][0] = -1.0, invert[4][0] = 1.0;
  EXPECT_EQ(red(invert, {100, 0, 0, 255}), 155);
  Grid offset = identity(4);
  // The offset is worth 127.5: 100 gives 227.5, cut to 227, and 200 gives 327.5, clamped to 255.
  offset[4][0] = 0.5;
  EXPECT_EQ(red(offset, {100, 0, 0, 255}), 227);
  EXPECT_EQ(red(offset, {200, 0, 0, 255}), 255);
  Grid thirds = identity(4);
  // Each third rounds to 21845 / 65536, slightly too little. 180 * 21845 = 3932100 falls 60 short
  // of 60 * 65536, so the result is 59 and not 60.
  thirds[0][0] = thirds[1][0] = thirds[2][0] = 1.0 / 3.0;
  EXPECT_EQ(red(thirds, {30, 60, 90, 255}), 59);
  Grid below = identity(4);
  below[4][0] = -0.001;
  EXPECT_EQ(red(below, {0, 0, 0, 255}), 0);
  // Weights far past what a sum of 32 bits holds still give the clamped sum.
  Grid huge = identity(4);
  // One product alone is 255 * 20000 * 65536, about 3.3e11, yet the two nearly cancel and leave
  // exactly 255.
  huge[0][0] = 20000.0, huge[1][0] = -19999.0;
  EXPECT_EQ(red(huge, {255, 255, 0, 255}), 255);
  // With an offset that is not a number the expected result is the one the weights give with no
  // offset.
  huge[4][0] = NAN;
  EXPECT_EQ(red(huge, {255, 255, 0, 255}), 255);
}

TEST_F(ChannelConversion, GridPanelShowsPercentsWithEmptyZerosWritesOnlyWhenAskedAndMayDefineAMask) {
  for (const auto& [root, n] : {std::pair{channelconversion::rgbRootName, 4}, {channelconversion::cmykRootName, 5}}) {
    SCOPED_TRACE(root);
    auto data = ActionData::engineDataForRootName(root);
    for (int i = 0; i <= n; ++i)
      for (int j = 0; j < n; ++j) EXPECT_EQ(data->doubleForKey(key(i, j)), i == j ? 1.0 : 0.0);
    EXPECT_TRUE(data->canDefineMask()) << "applying as a mask is offered";
    auto panel = data->interface();
    ASSERT_TRUE(panel && panel->inspectorView());
    // Cells are found by object name, row digit then column digit, which is unambiguous while both
    // indices are below ten.
    auto cell = [&](int i, int j) {
      return panel->inspectorView()->findChild<QLineEdit*>(QStringLiteral("cell%1%2").arg(i).arg(j));
    };
    for (int i = 0; i <= n; ++i)
      for (int j = 0; j < n; ++j) {
        ASSERT_TRUE(cell(i, j));
        EXPECT_EQ(cell(i, j)->text(), i == j ? "100.0" : "") << i << j;
      }
    // The first two values lie on either side of the limit below which a cell is left blank,
    // although both would round to 0.0.
    data->setDouble(0.000001, key(0, 1));  // 0.0001 %: shown empty
    data->setDouble(0.00001, key(1, 0));   // 0.001 %: shown as 0.0
    data->setDouble(-0.125, key(n, 0));
    panel->updateToReflectEngineData(*data);
    EXPECT_EQ(cell(0, 1)->text(), "");
    EXPECT_EQ(cell(1, 0)->text(), "0.0");
    EXPECT_EQ(cell(n, 0)->text(), "-12.5");

    // With the text selected, the first typed character replaces it.
    cell(2, 1)->selectAll();
    for (QChar ch : QStringLiteral("33.3")) {
      // The events carry only text and no key code, and sendEvent hands them straight to the cell
      // before it returns.
      QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
      QCoreApplication::sendEvent(cell(2, 1), &press);
    }
    // Typing alone leaves the data at zero; the call below is what carries 33.3 % over as 0.333.
    EXPECT_EQ(data->doubleForKey(key(2, 1)), 0.0);
    panel->modifyDataToReflectSettings(*data);
    EXPECT_DOUBLE_EQ(data->doubleForKey(key(2, 1)), 0.333);
    EXPECT_EQ(data->doubleForKey(key(0, 1)), 0.0);  // the empty cell reads back as 0
    EXPECT_DOUBLE_EQ(data->doubleForKey(key(n, 0)), -0.125);
  }
}

}  // namespace
