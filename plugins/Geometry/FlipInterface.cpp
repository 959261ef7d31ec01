/*
 * Carries the mirror choice and the bounds between engine data and two button groups. buildFlipNib
 * creates both groups; the two reflect methods then read or fill them, passing the bounds on to
 * the geometry helpers.
 */
#include "FlipInterface.h"

#include "GeometryPanels.h"
#include "GeometryParameters.h"
#include "engine/core/ActionData.h"
#include "platform/ClassRegistry.h"

#include <QAbstractButton>
#include <QBoxLayout>
#include <QButtonGroup>
#include <QGroupBox>
#include <QRadioButton>

OV_REGISTER_CLASS(FlipInterface, Interface)

void FlipInterface::modifyDataToReflectDefaults(EngineData& data) const {
  Interface::modifyDataToReflectDefaults(data);
  geometry::flip::parameters().writeDefaults(data);
  // Only action data takes a bounds type here; other engine data skips this step.
  if (auto* action = dynamic_cast<ActionData*>(&data)) action->setBoundsType("Layer");
}

void FlipInterface::updateToReflectEngineData(const EngineData& data) {
  // button() answers null for a value without a cell, such as 0, and the selection then stays as
  // it was.
  if (flipType)
    if (QAbstractButton* cell = flipType->button(data.intForKey(geometry::flip::flipTypeKey))) cell->setChecked(true);
  geometry::showBounds(bounds, data);
}

void FlipInterface::modifyDataToReflectSettings(EngineData& data) {
  // checkedId() is -1 while nothing is selected; the stored type is then kept.
  if (flipType && flipType->checkedId() >= 0) data.setInt(flipType->checkedId(), geometry::flip::flipTypeKey);
  geometry::storeBounds(bounds, data);
}

namespace {

QWidget* buildFlipNib(Interface& owner) {
  auto& panel = static_cast<FlipInterface&>(owner);
  auto* window = new QWidget;
  window->setWindowTitle(QStringLiteral("Flip"));
  auto* inspector = new QWidget(window);
  auto* column = new QVBoxLayout(inspector);
  auto* box = new QGroupBox(QStringLiteral("Mirror"), inspector);
  auto* row = new QHBoxLayout(box);
  panel.flipType = new QButtonGroup(box);
  panel.flipType->setObjectName(QStringLiteral("flipType"));
  const char* names[3] = {"Left \u2194 right", "Top \u2195 bottom", "Both"};
  // The tags are the bits FlipAction tests: 1 mirrors x, 2 mirrors y, and 3 is 1 | 2, both.
  for (int tag = 1; tag <= 3; ++tag) {
    auto* cell = new QRadioButton(QString::fromUtf8(names[tag - 1]), box);
    cell->setObjectName(QStringLiteral("flipType%1").arg(tag));
    panel.flipType->addButton(cell, tag);
    row->addWidget(cell);
  }
  row->addStretch(1);
  column->addWidget(box);
  panel.bounds = geometry::addBoundsMatrix(inspector, column);
  column->addStretch(1);
  auto* layout = new QVBoxLayout(window);
  layout->addWidget(inspector);
  panel.setInspectorView(inspector);
  return window;
}

}  // namespace

OV_REGISTER_NIB("Flip.nib", buildFlipNib)
