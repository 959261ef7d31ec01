/*
 * Adds a colour well to a panel whose other rows come from the parameter table. The key colour is
 * not a table value, so each data method lets the base class handle the table first and then
 * treats the colour itself.
 */
#include "AlphaKeyInterface.h"

#include "BasicParameters.h"
#include "ColorWellRow.h"
#include "engine/core/EngineData.h"
#include "platform/ClassRegistry.h"
#include "ui/widgets/HVColorWell.h"

OV_REGISTER_CLASS(AlphaKeyInterface, Interface)

const ParameterTable& AlphaKeyInterface::parameters() const { return alphakey::parameters(); }

std::string AlphaKeyInterface::labelFor(const std::string& key) const {
  return key == alphakey::removalLimitKey ? "Removal limit" : key;
}

void AlphaKeyInterface::modifyDataToReflectDefaults(EngineData& data) const {
  ParameterRowsInterface::modifyDataToReflectDefaults(data);
  data.setColor(alphakey::defaultKeyColor(), alphakey::keyColorKey);
}

void AlphaKeyInterface::updateToReflectEngineData(const EngineData& data) {
  ParameterRowsInterface::updateToReflectEngineData(data);
  // Missing colour data shows the default key, the same fallback the action uses.
  if (keyColor) keyColor->setColor(data.colorForKey(alphakey::keyColorKey).value_or(alphakey::defaultKeyColor()));
}

void AlphaKeyInterface::modifyDataToReflectSettings(EngineData& data) {
  ParameterRowsInterface::modifyDataToReflectSettings(data);
  // Without a well the stored colour is kept.
  if (keyColor) data.setColor(keyColor->color(), alphakey::keyColorKey);
}

namespace {

// The rows are built first because the well goes into the inspector view. The owner must be an
// AlphaKeyInterface, as the cast is unchecked.
QWidget* buildAlphaKeyNib(Interface& owner) {
  auto& panel = static_cast<AlphaKeyInterface&>(owner);
  QWidget* window = buildParameterRowsNib(owner);
  panel.keyColor =
      basicpanels::addColorWell(panel.inspectorView(), QStringLiteral("Key color:"), QStringLiteral("keyColor"));
  return window;
}

}  // namespace

OV_REGISTER_NIB("AlphaKey.nib", buildAlphaKeyNib)
