/*
 * Shows and stores the gradient's palette, angle and bounds, and builds the controls for them.
 * Palette and angle go through any engine data. The choice of bounds belongs to ActionData itself
 * and is reached by a cast.
 */
#include "LinearGradientInterface.h"

#include <QGridLayout>
#include <QVBoxLayout>

#include "TextureParameters.h"
#include "engine/core/ActionData.h"
#include "kit/HVQtControls.h"
#include "platform/ClassRegistry.h"

OV_REGISTER_CLASS(LinearGradientInterface, Interface)

void LinearGradientInterface::modifyDataToReflectDefaults(EngineData& data) const {
  PaletteInterface::modifyDataToReflectDefaults(data);
  writeDefaultPalette(data);
  lineargradient::parameters().writeDefaults(data);
}

void LinearGradientInterface::updateToReflectEngineData(const EngineData& data) {
  PaletteInterface::updateToReflectEngineData(data);
  showPalette(data);
  if (angle) HVQtField(*angle).setDoubleValue(data.doubleForKey(lineargradient::angleKey));
  // Data of another kind has no bounds type; the cast then gives null and the buttons keep their
  // state.
  if (auto* action = dynamic_cast<const ActionData*>(&data)) selectTag(bounds, action->boundsTypeTag());
}

void LinearGradientInterface::modifyDataToReflectSettings(EngineData& data) {
  PaletteInterface::modifyDataToReflectSettings(data);
  storePalette(data);
  if (angle) data.setDouble(HVQtField(*angle).doubleValue(), lineargradient::angleKey);
  // The tag is turned into a type name before it is stored, so the data does not depend on the
  // button's number. Without the button group the bounds type in the data stays as it is.
  if (auto* action = dynamic_cast<ActionData*>(&data); action && bounds)
    action->setBoundsType(ActionData::boundsTypeNameForTag(selectedTag(bounds, ActionData::defaultBoundsTypeTag)));
}

namespace {

QWidget* buildLinearGradientNib(Interface& owner) {
  // The cast is unchecked, so this nib may be built only for a LinearGradientInterface.
  auto& panel = static_cast<LinearGradientInterface&>(owner);
  auto* window = new QWidget;
  window->setWindowTitle(QStringLiteral("Linear Gradient"));
  auto* inspector = new QWidget(window);
  auto* grid = new QGridLayout(inspector);
  panel.addPaletteControls(inspector, grid);
  panel.angle = addField(inspector, grid, 2, 0, QStringLiteral("Angle (degrees):"),
                                           QStringLiteral("angle"));
  // The position of a label is its tag, so this order has to agree with the numbering that
  // ActionData uses in boundsTypeTag() and boundsTypeNameForTag().
  panel.bounds = addMatrix(inspector, grid, 3, QStringLiteral("Bounds:"),
                                             {QStringLiteral("Document"), QStringLiteral("Layer"),
                                              QStringLiteral("Marquee")},
                                             QStringLiteral("bounds"));
  grid->setColumnStretch(3, 1);
  auto* layout = new QVBoxLayout(window);
  layout->addWidget(inspector);
  panel.setInspectorView(inspector);
  panel.setInitialFirstResponder(panel.angle);
  return window;
}

}  // namespace

OV_REGISTER_NIB("LinearGradient.nib", buildLinearGradientNib)
