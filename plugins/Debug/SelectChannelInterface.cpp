/*
 * Carries one Boolean between engine data and two radio cells. The nib builder fills the group
 * that the update and settings methods use; while that group is null, both return without touching
 * anything.
 */
#include "SelectChannelInterface.h"

#include <QAbstractButton>
#include <QButtonGroup>

#include "DebugParameters.h"
#include "RadioPairNib.h"
#include "engine/core/EngineData.h"
#include "platform/ClassRegistry.h"

OV_REGISTER_CLASS(SelectChannelInterface, Interface)

void SelectChannelInterface::modifyDataToReflectDefaults(EngineData& data) const {
  Interface::modifyDataToReflectDefaults(data);
  selectchannel::parameters().writeDefaults(data);
}

void SelectChannelInterface::updateToReflectEngineData(const EngineData& data) {
  if (!radio) return;
  // The tag equals the flag: true checks 1, false 0.
  if (QAbstractButton* cell = radio->button(data.boolForKey(selectchannel::maximumKey) ? 1 : 0))
    cell->setChecked(true);
}

void SelectChannelInterface::modifyDataToReflectSettings(EngineData& data) {
  if (!radio) return;
  // checkedId() is -1 while no cell is checked, so the darkest channel is stored.
  data.setBool(radio->checkedId() == 1, selectchannel::maximumKey);
}

namespace {

QWidget* buildSelectChannelNib(Interface& owner) {
  auto& panel = static_cast<SelectChannelInterface&>(owner);
  return buildRadioPairNib(panel, "Select Channel", panel.radio, {{"Darkest channel", "darkest"}, {"Brightest channel", "brightest"}});
}

}  // namespace

OV_REGISTER_NIB("SelectChannel.nib", buildSelectChannelNib)
