/*
 * Ties the rotate panel's widgets to the engine data in both directions. buildRotateNib creates
 * the widgets and hands them over through the panel's public pointers; updateToReflectEngineData
 * then writes data into them and modifyDataToReflectSettings reads them back. The two use the same
 * keys and opposite conversions, so a change to one needs its counterpart in the other.
 */
#include "RotateInterface.h"

#include "GeometryPanels.h"
#include "GeometryParameters.h"
#include "engine/core/EngineData.h"
#include "engine/modules/CentreClick.h"
#include "platform/ClassRegistry.h"
#include "ui/widgets/HVCircularSlider.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

OV_REGISTER_CLASS(RotateInterface, Interface)

void RotateInterface::modifyDataToReflectDefaults(EngineData& data) const {
  Interface::modifyDataToReflectDefaults(data);
  // Written after the base class's defaults, so the rotation's own values stand where both set a
  // key.
  geometry::rotate::parameters().writeDefaults(data);
}

void RotateInterface::updateToReflectEngineData(const EngineData& data) {
  // The pointers are null until the nib has run and again once Qt has destroyed the widgets, hence
  // a test for each control.
  if (angle) {
    angle->setMinValue(-180.0);
    angle->setMaxValue(180.0);
    angle->setDoubleValue(data.doubleForKey(geometry::rotate::angleKey));
  }
  // The data holds the centre as a fraction of the bounds while the panel shows percent: 0.5
  // appears as 50.00.
  if (originX) originX->setText(geometry::fixed(data.doubleForKey(geometry::centerXKey) * 100.0, 2));
  if (originY) originY->setText(geometry::fixed(data.doubleForKey(geometry::centerYKey) * 100.0, 2));
  geometry::showBounds(bounds, data);
}

void RotateInterface::modifyDataToReflectSettings(EngineData& data) {
  // The dial's value is stored with its fraction, though RotateAction reads the key as an integer.
  if (angle) data.setDouble(angle->doubleValue(), geometry::rotate::angleKey);
  if (originX) data.setDouble(geometry::fieldValue(originX) / 100.0, geometry::centerXKey);
  if (originY) data.setDouble(geometry::fieldValue(originY) / 100.0, geometry::centerYKey);
  geometry::storeBounds(bounds, data);
}

void RotateInterface::customMouseDown(NSPoint point, Layer* layer, Document* document) {
  setCentreFromClick(point, layer, document, bounds.data(), originX.data(), originY.data());
}

namespace {

QWidget* buildRotateNib(Interface& owner) {
  // The cast is unchecked, so this nib may be loaded only for a RotateInterface.
  auto& panel = static_cast<RotateInterface&>(owner);
  auto* window = new QWidget;
  window->setWindowTitle(QStringLiteral("Rotate"));
  auto* inspector = new QWidget(window);
  auto* column = new QVBoxLayout(inspector);
  auto* top = new QHBoxLayout;
  auto* dial = new HVCircularSlider(inspector, QSize(96, 96));
  dial->setObjectName(QStringLiteral("angle"));
  dial->setFixedSize(96, 96);  // the dial draws to its size and has no size hint
  dial->setToolTip(QStringLiteral("Angle in degrees, counter-clockwise"));
  dial->setMinValue(-180.0);
  dial->setMaxValue(180.0);
  panel.angle = dial;
  top->addWidget(dial);
  auto* grid = new QGridLayout;
  grid->addWidget(new QLabel(QStringLiteral("Centre"), inspector), 0, 0, 1, 3);
  panel.originX = geometry::addField(inspector, grid, 1, QStringLiteral("x:"), QStringLiteral("originX"), "%");
  panel.originY = geometry::addField(inspector, grid, 2, QStringLiteral("y:"), QStringLiteral("originY"), "%");
  // The empty row 3 takes the spare height and keeps the centre fields together at the top.
  grid->setRowStretch(3, 1);
  top->addLayout(grid);
  top->addStretch(1);
  column->addLayout(top);
  panel.bounds = geometry::addBoundsMatrix(inspector, column);
  column->addStretch(1);
  auto* layout = new QVBoxLayout(window);
  layout->addWidget(inspector);
  panel.setInspectorView(inspector);
  panel.setInitialFirstResponder(panel.originX);
  return window;
}

}  // namespace

OV_REGISTER_NIB("Rotate.nib", buildRotateNib)
