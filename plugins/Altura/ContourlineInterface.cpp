/*
 * Edits the settings of the contour lines: the base class handles the rows of the parameter table,
 * and this class adds the two colours, which the table does not hold. The panel builder creates
 * the colour wells; after that, the update method fills them from the data and the modify method
 * writes them back.
 */
#include "ContourlineInterface.h"

#include <QBoxLayout>
#include <QFormLayout>
#include <QWidget>

#include "AlturaParameters.h"
#include "engine/core/EngineData.h"
#include "engine/modules/InterfaceNibs.h"
#include "platform/ClassRegistry.h"
#include "ui/widgets/HVColorWell.h"

OV_REGISTER_CLASS(ContourlineInterface, Interface)

using namespace altura::contourline;

const ParameterTable& ContourlineInterface::parameters() const { return altura::contourline::parameters(); }

std::string ContourlineInterface::labelFor(const std::string& key) const {
  if (key == sizeKey) return "Line width";
  if (key == linesKey) return "Lines";
  return key;
}

// These are the colours ContourlineAction falls back to when the data has none, so both places
// must change together.
void ContourlineInterface::modifyDataToReflectDefaults(EngineData& data) const {
  ParameterRowsInterface::modifyDataToReflectDefaults(data);
  data.setColor(Color::blackColor(), lineColorKey);
  data.setColor(Color::whiteColor(), backgroundColorKey);
}

void ContourlineInterface::updateToReflectEngineData(const EngineData& data) {
  ParameterRowsInterface::updateToReflectEngineData(data);
  // The wells are null until the panel has been built, and stay so if the builder finds no column
  // to put them in.
  if (lineColor) lineColor->setColor(data.colorForKey(lineColorKey).value_or(Color::blackColor()));
  if (backgroundColor) backgroundColor->setColor(data.colorForKey(backgroundColorKey).value_or(Color::whiteColor()));
}

void ContourlineInterface::modifyDataToReflectSettings(EngineData& data) {
  // The base class writes the table's values first; a colour without a well is left as the data
  // has it.
  ParameterRowsInterface::modifyDataToReflectSettings(data);
  if (lineColor) data.setColor(lineColor->color(), lineColorKey);
  if (backgroundColor) data.setColor(backgroundColor->color(), backgroundColorKey);
}

namespace {

// The cast is unchecked, so the owner must be a ContourlineInterface.
QWidget* buildContourlineNib(Interface& owner) {
  auto& panel = static_cast<ContourlineInterface&>(owner);
  QWidget* window = buildParameterRowsNib(owner);
  QWidget* inspector = panel.inspectorView();
  auto* column = inspector ? qobject_cast<QVBoxLayout*>(inspector->layout()) : nullptr;
  // Without a vertical layout to extend, the panel keeps just the parameter rows.
  if (!column) return window;
  auto* wells = new QFormLayout;
  panel.lineColor = new HVColorWell(inspector, Color::blackColor());
  panel.lineColor->setObjectName(QStringLiteral("lineColor"));
  panel.backgroundColor = new HVColorWell(inspector, Color::whiteColor());
  panel.backgroundColor->setObjectName(QStringLiteral("backgroundColor"));
  for (HVColorWell* well : {panel.lineColor.data(), panel.backgroundColor.data()}) well->setFixedSize(60, 24);
  wells->addRow(QStringLiteral("Line color:"), panel.lineColor);
  wells->addRow(QStringLiteral("Background:"), panel.backgroundColor);
  column->insertLayout(column->count() - 1, wells);  // above the closing stretch
  return window;
}

}  // namespace

OV_REGISTER_NIB("Contourline.nib", buildContourlineNib)
