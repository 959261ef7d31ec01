/*
 * Carries the radial gradient's palette, centre and bounds between engine data and controls.
 * Defaults are written into the data, updateToReflectEngineData() shows them, and
 * modifyDataToReflectSettings() stores what the controls hold. Typing in the centre fields
 * triggers nothing here; their text is read when the settings are collected.
 */
#include "RadialGradientInterface.h"

#include <QGridLayout>
#include <QVBoxLayout>

#include "TextureParameters.h"
#include "engine/core/ActionData.h"
#include "engine/modules/CentreClick.h"
#include "kit/HVQtControls.h"
#include "platform/ClassRegistry.h"
#include "platform/NumberText.h"

OV_REGISTER_CLASS(RadialGradientInterface, Interface)

void RadialGradientInterface::modifyDataToReflectDefaults(EngineData& data) const {
  PaletteInterface::modifyDataToReflectDefaults(data);
  // The palette is written apart from the other defaults, as it is a whole dictionary made from a
  // default spread.
  writeDefaultPalette(data);
  radialgradient::parameters().writeDefaults(data);
}

void RadialGradientInterface::updateToReflectEngineData(const EngineData& data) {
  PaletteInterface::updateToReflectEngineData(data);
  showPalette(data);
  // Shown as percent with two decimals: a stored 0.25 reads 25.00.
  if (originX) originX->setText(QString::fromStdString(NumberText::fixed(100 * data.doubleForKey(texture::centerXKey), 2)));
  if (originY) originY->setText(QString::fromStdString(NumberText::fixed(100 * data.doubleForKey(texture::centerYKey), 2)));
  // Only ActionData carries a bounds type, hence the cast; other data leaves the matrix alone.
  if (auto* action = dynamic_cast<const ActionData*>(&data)) selectTag(bounds, action->boundsTypeTag());
}

void RadialGradientInterface::modifyDataToReflectSettings(EngineData& data) {
  PaletteInterface::modifyDataToReflectSettings(data);
  storePalette(data);
  // Back from percent to a fraction. Only the shown digits return: one third is displayed as 33.33
  // and stored as 0.3333.
  if (originX) data.setDouble(HVQtField(*originX).doubleValue() / 100, texture::centerXKey);
  if (originY) data.setDouble(HVQtField(*originY).doubleValue() / 100, texture::centerYKey);
  if (auto* action = dynamic_cast<ActionData*>(&data); action && bounds)
    action->setBoundsType(ActionData::boundsTypeNameForTag(selectedTag(bounds, ActionData::defaultBoundsTypeTag)));
}

void RadialGradientInterface::customMouseDown(NSPoint point, Layer* layer, Document* document) {
  // The button group goes along because the chosen bounds decide which box the percentages refer
  // to.
  setCentreFromClick(point, layer, document, bounds.data(), originX, originY);
}

namespace {

QWidget* buildRadialGradientNib(Interface& owner) {
  // Unchecked cast: the owner has to be a RadialGradientInterface.
  auto& panel = static_cast<RadialGradientInterface&>(owner);
  auto* window = new QWidget;
  window->setWindowTitle(QStringLiteral("Radial Gradient"));
  auto* inspector = new QWidget(window);
  auto* grid = new QGridLayout(inspector);
  panel.addPaletteControls(inspector, grid);
  // Row 2 is the first one free, as the palette controls fill rows 0 and 1.
  panel.originX = addField(inspector, grid, 2, 0, QStringLiteral("Centre x (%):"),
                                             QStringLiteral("originX"));
  panel.originY = addField(inspector, grid, 2, 2, QStringLiteral("y (%):"),
                                             QStringLiteral("originY"));
  panel.bounds = addMatrix(inspector, grid, 3, QStringLiteral("Bounds:"),
                                             {QStringLiteral("Document"), QStringLiteral("Layer"),
                                              QStringLiteral("Marquee")},
                                             QStringLiteral("bounds"));
  auto* layout = new QVBoxLayout(window);
  layout->addWidget(inspector);
  panel.setInspectorView(inspector);
  panel.setInitialFirstResponder(panel.originX);
  return window;
}

}  // namespace

OV_REGISTER_NIB("RadialGradient.nib", buildRadialGradientNib)
