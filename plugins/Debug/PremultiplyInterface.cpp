/*
 * Moves one Boolean, multiply or divide, between engine data and a pair of radio cells. The nib
 * builder at the end fills the button group that the update and settings methods read, so both
 * tolerate a null group; the engine name is stored with or without it.
 */
#include "PremultiplyInterface.h"

#include <QAbstractButton>
#include <QButtonGroup>

#include "DebugParameters.h"
#include "RadioPairNib.h"
#include "engine/core/EngineData.h"
#include "platform/ClassRegistry.h"

OV_REGISTER_CLASS(PremultiplyInterface, Interface)

// The engine is named already in new data, so that entries made from the
// defaults run.
void PremultiplyInterface::modifyDataToReflectDefaults(EngineData& data) const {
  Interface::modifyDataToReflectDefaults(data);
  data.setObject(PlistValue(premultiply::engineName), engineKey);
  premultiply::parameters().writeDefaults(data);
}

void PremultiplyInterface::updateToReflectEngineData(const EngineData& data) {
  if (!premultiply) return;
  // Tags run opposite to the flag: true checks tag 0, false tag 1.
  if (QAbstractButton* cell = premultiply->button(data.boolForKey(premultiply::premultiplyKey) ? 0 : 1))
    cell->setChecked(true);
}

void PremultiplyInterface::modifyDataToReflectSettings(EngineData& data) {
  data.setObject(PlistValue(premultiply::engineName), engineKey);
  // With no cell checked, checkedId() is -1 and false is stored, which shows as divide.
  if (premultiply) data.setBool(premultiply->checkedId() == 0, premultiply::premultiplyKey);
}

namespace {

QWidget* buildPremultiplyNib(Interface& owner) {
  auto& panel = static_cast<PremultiplyInterface&>(owner);
  return buildRadioPairNib(panel, "Premultiply", panel.premultiply, {{"Multiply by alpha", "multiply"}, {"Divide by alpha", "divide"}});
}

}  // namespace

OV_REGISTER_NIB("Premultiply.nib", buildPremultiplyNib)
