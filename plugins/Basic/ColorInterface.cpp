/*
 * Adds one colour well to the table-built rows and carries its colour to and from the engine data.
 * Each data method lets the base class handle the rows first and then deals with the well, while
 * checkButtonChanged keeps the well's enabled state opposite to the switch.
 */
#include "ColorInterface.h"

#include <QAbstractButton>

#include "BasicParameters.h"
#include "ColorWellRow.h"
#include "engine/core/EngineData.h"
#include "platform/ClassRegistry.h"
#include "ui/widgets/HVColorWell.h"

OV_REGISTER_CLASS(ColorInterface, Interface)

const ParameterTable& ColorInterface::parameters() const { return colorfill::parameters(); }

std::string ColorInterface::labelFor(const std::string& key) const {
  return key == colorfill::useColorFromPanelKey ? "Use the color panel's color" : key;
}

void ColorInterface::modifyDataToReflectDefaults(EngineData& data) const {
  ParameterRowsInterface::modifyDataToReflectDefaults(data);
  data.setColor(colorfill::defaultColor(), colorfill::colorKey);
}

void ColorInterface::updateToReflectEngineData(const EngineData& data) {
  ParameterRowsInterface::updateToReflectEngineData(data);
  // Data without a colour shows the default, the same fallback that ColorAction uses.
  if (colorWell) colorWell->setColor(data.colorForKey(colorfill::colorKey).value_or(colorfill::defaultColor()));
  // toggled fires only when the checked state changes, so the well is also brought in line here
  // for data that leaves the switch as it was.
  checkButtonChanged();
}

void ColorInterface::modifyDataToReflectSettings(EngineData& data) {
  ParameterRowsInterface::modifyDataToReflectSettings(data);
  if (colorWell) data.setColor(colorWell->color(), colorfill::colorKey);
}

void ColorInterface::checkButtonChanged() {
  const auto it = switches.find(colorfill::useColorFromPanelKey);
  if (colorWell && it != switches.end() && it->second) colorWell->setEnabled(!it->second->isChecked());
}

namespace {

QWidget* buildColorNib(Interface& owner) {
  auto& panel = static_cast<ColorInterface&>(owner);
  QWidget* window = buildParameterRowsNib(owner);
  panel.colorWell = basicpanels::addColorWell(panel.inspectorView(), QStringLiteral("Fill color:"),
                                              QStringLiteral("colorWell"));
  // operator[] adds a null entry when the key has no switch, which is why checkButtonChanged tests
  // it->second and not just the iterator.
  if (QAbstractButton* box = panel.switches[colorfill::useColorFromPanelKey])
    // The host may keep the controls after the panel is gone.
    QObject::connect(box, &QAbstractButton::toggled, box, [weak = panel.weak_from_this()] {
      // The lock keeps the panel alive for the length of the call.
      if (auto alive = std::static_pointer_cast<ColorInterface>(weak.lock())) alive->checkButtonChanged();
    });
  return window;
}

}  // namespace

OV_REGISTER_NIB("Color.nib", buildColorNib)
