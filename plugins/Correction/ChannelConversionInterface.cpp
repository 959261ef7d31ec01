/*
 * Moves a mixer's coefficients between the engine data, where they are fractions, and a grid of
 * text cells that shows percent. Cell and coefficient are paired by key(i, j), so the loops here
 * and the nib that fills the grid must agree on rows and columns. Both directions check the grid
 * first, because the code after the check indexes it and follows its pointers unguarded.
 */
#include "ChannelConversionInterface.h"

#include "CorrectionParameters.h"
#include "engine/core/ActionData.h"
#include "platform/ClassRegistry.h"
#include "platform/NumberText.h"

#include <QLineEdit>

#include <cmath>

OV_REGISTER_CLASS(ChannelConversionRGBInterface, Interface)
OV_REGISTER_CLASS(ChannelConversionCMYKInterface, Interface)

using namespace channelconversion;

ChannelConversionRGBInterface::ChannelConversionRGBInterface() : ChannelConversionInterface(rgbParameters(), 4) {}
ChannelConversionCMYKInterface::ChannelConversionCMYKInterface() : ChannelConversionInterface(cmykParameters(), 5) {}

bool ChannelConversionInterface::hasControls() const {
  if (int(matrix.size()) != channels_ + 1) return false;
  for (const auto& row : matrix) {
    if (int(row.size()) != channels_) return false;
    // A QPointer turns null when its widget is destroyed, so a grid of the right size can still
    // hold dead cells.
    for (const auto& cell : row)
      if (!cell) return false;
  }
  return true;
}

ParameterFields ChannelConversionInterface::fields() const {
  ParameterFields f;
  // The bound is inclusive, as the row after the last channel holds the offsets: the RGB mixer
  // binds 5 rows of 4 cells.
  for (int i = 0; i <= channels_; ++i)
    for (int j = 0; j < channels_; ++j) f.bind(key(i, j), matrix[size_t(i)][size_t(j)].data());
  return f;
}

void ChannelConversionInterface::modifyDataToReflectDefaults(EngineData& data) const {
  Interface::modifyDataToReflectDefaults(data);
  table_.writeDefaults(data);
  if (auto* action = dynamic_cast<ActionData*>(&data)) action->setCanDefineMask(canDefineMask());
}

void ChannelConversionInterface::updateToReflectEngineData(const EngineData& data) {
  if (!hasControls()) return;
  for (int i = 0; i <= channels_; ++i)
    for (int j = 0; j < channels_; ++j) {
      // A stored 0.25 shows as 25; anything within 0.0001 percent of zero leaves the cell empty.
      const double percent = 100.0 * data.doubleForKey(key(i, j));
      matrix[size_t(i)][size_t(j)]->setText(
          std::fabs(percent) > 0.0001 ? QString::fromStdString(NumberText::fixed(percent, 1)) : QString());
    }
}

void ChannelConversionInterface::modifyDataToReflectSettings(EngineData& data) {
  // Without its widgets the panel has nothing to say: the data stays as it is.
  if (!hasControls()) return;
  table_.storeFrom(fields(), data);  // an empty cell reads 0
}
