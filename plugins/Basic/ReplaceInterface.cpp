/*
 * Joins the tolerance rows with three colour wells and a colour picker fed by the mouse. A press
 * empties the picked colours and then acts as the first drag step; each colour found goes through
 * addColor, which moves the source well and the sliders. Reading and writing the engine data lets
 * the base class handle the rows first, then the wells.
 */
#include "ReplaceInterface.h"

#include <QAbstractButton>
#include <QSlider>

#include <cmath>

#include "BasicParameters.h"
#include "ColorWellRow.h"
#include "engine/core/EngineData.h"
#include "platform/ClassRegistry.h"
#include "ui/widgets/HVColorWell.h"

OV_REGISTER_CLASS(ReplaceInterface, Interface)

const ParameterTable& ReplaceInterface::parameters() const { return replace::parameters(); }

std::string ReplaceInterface::labelFor(const std::string& key) const {
  if (key == replace::hueToleranceKey) return "Hue tolerance";
  if (key == replace::saturationToleranceKey) return "Saturation tolerance";
  if (key == replace::brightnessToleranceKey) return "Brightness tolerance";
  if (key == replace::replaceOthersKey) return "Replace the other pixels too";
  // A key without a label of its own is shown as it is.
  return key;
}

void ReplaceInterface::modifyDataToReflectDefaults(EngineData& data) const {
  ParameterRowsInterface::modifyDataToReflectDefaults(data);
  data.setColor(replace::defaultOthersColor(), replace::othersColorKey);
  data.setColor(replace::defaultSourceColor(), replace::sourceColorKey);
  data.setColor(replace::defaultDestinationColor(), replace::destinationColorKey);
}

void ReplaceInterface::updateToReflectEngineData(const EngineData& data) {
  ParameterRowsInterface::updateToReflectEngineData(data);
  // The fallbacks for missing colours are the ones ReplaceAction uses, so the wells show what a
  // run would use.
  if (sourceColor) sourceColor->setColor(data.colorForKey(replace::sourceColorKey).value_or(replace::defaultSourceColor()));
  if (destinationColor)
    destinationColor->setColor(
        data.colorForKey(replace::destinationColorKey).value_or(replace::defaultDestinationColor()));
  if (othersColor) othersColor->setColor(data.colorForKey(replace::othersColorKey).value_or(replace::defaultOthersColor()));
  // Called directly because toggled stays silent when the new data leaves the switch unchanged.
  replaceOthersChanged();
}

void ReplaceInterface::modifyDataToReflectSettings(EngineData& data) {
  ParameterRowsInterface::modifyDataToReflectSettings(data);
  if (othersColor) data.setColor(othersColor->color(), replace::othersColorKey);
  if (sourceColor) data.setColor(sourceColor->color(), replace::sourceColorKey);
  if (destinationColor) data.setColor(destinationColor->color(), replace::destinationColorKey);
}

void ReplaceInterface::replaceOthersChanged() {
  const auto it = switches.find(replace::replaceOthersKey);
  // it->second can be null, since the nib builder's operator[] adds an empty entry for a missing
  // switch.
  if (othersColor && it != switches.end() && it->second) othersColor->setEnabled(it->second->isChecked());
}

void ReplaceInterface::customMouseDown(NSPoint point, Layer* layer, Document* document) {
  // Without this the new pick would be averaged with the colours of the last one.
  colors.clear();
  customMouseDragged(point, layer, document);
}

void ReplaceInterface::customMouseDragged(NSPoint point, Layer* layer, Document*) {
  // When no colour is found the step is skipped, and the well and sliders keep their state.
  if (const auto color = PickedColors::colorUnder(point, layer)) addColor(*color);
}

void ReplaceInterface::addColor(const Color& color) {
  // The mean covers the colours since the last press, the new one included, and the spread is read
  // only after the colour has been added.
  const Color mean = colors.addColor(color);
  if (sourceColor) sourceColor->setColor(mean);
  const PickedColors::Spread spread = colors.spread();
  // In row order: the parameter table has to list hue, saturation and brightness first, or a
  // spread would land on the wrong slider.
  const double values[3] = {spread.hue, spread.saturation, spread.brightness};
  // Each slider at the tolerance, then its field at the slider's value: the
  // slider's range limits what the field shows.
  for (int r = 0; r < 3 && r < int(fieldRows.size()); ++r) {
    Row& row = fieldRows[size_t(r)];
    if (!row.slider) continue;
    // A fraction becomes percent, then slider steps: a spread of 0.125 with 10 steps to the
    // percent gives 125. QSlider holds the value within its range.
    row.slider->setValue(int(std::lround(100 * values[r] * realSteps(*row.parameter))));
    sliderMoved(r);
  }
}

namespace {

QWidget* buildReplaceNib(Interface& owner) {
  auto& panel = static_cast<ReplaceInterface&>(owner);
  QWidget* window = buildParameterRowsNib(owner);
  QWidget* inspector = panel.inspectorView();
  // The wells are added after the rows exist, as each goes in above the stretch that closes the
  // column; the call order is the order on screen.
  panel.sourceColor = basicpanels::addColorWell(inspector, QStringLiteral("Source color:"), QStringLiteral("sourceColor"));
  panel.destinationColor =
      basicpanels::addColorWell(inspector, QStringLiteral("Replace with:"), QStringLiteral("destinationColor"));
  panel.othersColor =
      basicpanels::addColorWell(inspector, QStringLiteral("Other pixels:"), QStringLiteral("othersColor"));
  if (QAbstractButton* box = panel.switches[replace::replaceOthersKey])
    QObject::connect(box, &QAbstractButton::toggled, box, [weak = panel.weak_from_this()] {
      // The weak pointer keeps the connection from holding the panel alive; once the panel is
      // gone, a toggle does nothing.
      if (auto alive = std::static_pointer_cast<ReplaceInterface>(weak.lock())) alive->replaceOthersChanged();
    });
  return window;
}

}  // namespace

OV_REGISTER_NIB("Replace.nib", buildReplaceNib)
