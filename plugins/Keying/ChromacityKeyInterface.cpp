/*
 * Turns colours picked from a layer into a key colour and a tolerance angle, and keeps the panel's
 * colour well in step with the engine data. A press empties the picks and then runs the same path
 * as a drag step, which ends in addColor. There the mean goes into the well, and the widest angle
 * between a pick and the mean's chroma direction goes into the tolerance field. The nib builder
 * adds the well to the rows made by the base class; where it could not, the null checks on
 * keyColor let the rest work without it.
 */
#include "ChromacityKeyInterface.h"

#include <QBoxLayout>
#include <QFormLayout>
#include <QLineEdit>
#include <QWidget>

#include <algorithm>
#include <cmath>

#include "KeyingParameters.h"
#include "engine/core/EngineData.h"
#include "platform/ClassRegistry.h"
#include "ui/widgets/HVColorWell.h"

OV_REGISTER_CLASS(ChromacityKeyInterface, Interface)

using namespace chromacitykey;

namespace {

// A unit vector in the chroma plane in fixed point: 4096 stands for 1.0, which the shifts by 12 in
// addColor take out again.
struct Direction {
  int cosP, sinP;
};

// The 8-bit chroma of a colour's calibrated-RGB form.
Chroma chromaOfColor(const Color& color) {
  const Color rgb = color.usingColorSpace(Color::Space::CalibratedRGB);
  auto byte = [](float c) { return int(std::floor(255.0 * c + 0.5)); };
  return chromaOf(byte(rgb.redComponent()), byte(rgb.greenComponent()), byte(rgb.blueComponent()));
}

// A grey has u = v = 0, for which atan2 gives 0, so the direction is then the positive u axis
// (4096, 0).
Direction directionOf(const Chroma& c) {
  const double phi = std::atan2(double(c.v), double(c.u));
  return {int(std::trunc(4096 * std::cos(phi))), int(std::trunc(4096 * std::sin(phi)))};
}

}  // namespace

const ParameterTable& ChromacityKeyInterface::parameters() const { return chromacitykey::parameters(); }

std::string ChromacityKeyInterface::labelFor(const std::string& key) const {
  if (key == toleranceKey) return "Tolerance";
  if (key == fadeKey) return "Fade";
  return key;
}

// The parameter table holds only the two angles, so the key colour has to be added here.
void ChromacityKeyInterface::modifyDataToReflectDefaults(EngineData& data) const {
  ParameterRowsInterface::modifyDataToReflectDefaults(data);
  data.setColor(defaultKeyColor(), keyColorKey);
}

void ChromacityKeyInterface::updateToReflectEngineData(const EngineData& data) {
  ParameterRowsInterface::updateToReflectEngineData(data);
  if (keyColor) keyColor->setColor(data.colorForKey(keyColorKey).value_or(defaultKeyColor()));
}

void ChromacityKeyInterface::modifyDataToReflectSettings(EngineData& data) {
  ParameterRowsInterface::modifyDataToReflectSettings(data);
  if (keyColor) data.setColor(keyColor->color(), keyColorKey);
}

void ChromacityKeyInterface::customMouseDown(NSPoint point, Layer* layer, Document* document) {
  colors_.clear();
  customMouseDragged(point, layer, document);
}

void ChromacityKeyInterface::customMouseDragged(NSPoint point, Layer* layer, Document*) {
  if (const auto color = PickedColors::colorUnder(point, layer)) addColor(*color);
}

void ChromacityKeyInterface::addColor(const Color& color) {
  const Color mean = colors_.addColor(color);
  if (keyColor) keyColor->setColor(mean);

  const Direction d = directionOf(chromaOfColor(mean));
  double maxAngle = 0;
  // Every pick is measured again, because the mean moves with each new colour. The two sums rotate
  // a pick so that x runs along the mean's direction and z across it.
  for (const Color& picked : colors_.colors()) {
    const Chroma c = chromaOfColor(picked);
    const int x = (c.u * d.cosP + c.v * d.sinP) >> 12;
    const int z = (c.v * d.cosP - c.u * d.sinP) >> 12;
    maxAngle = std::max(maxAngle, std::fabs(std::atan2(double(z), double(x))));
  }
  // atan(1) is 45 degrees in radians, so this is the angle in degrees times 2.02. With the
  // direction (4096, 0), a pick at u = v = 100 gives x = z = 100, an angle of 45 degrees and the
  // text 90.9.
  const double tolerance = 45 * (2.02 * maxAngle) / std::atan(1.0);
  if (fieldRows.empty() || !fieldRows[0].field) return;
  fieldRows[0].field->setText(QString::asprintf("%.1f", tolerance));
  textDidChange(0);  // the slider follows
}

namespace {

QWidget* buildChromacityKeyNib(Interface& owner) {
  auto& panel = static_cast<ChromacityKeyInterface&>(owner);
  QWidget* window = buildParameterRowsNib(owner);
  QWidget* inspector = panel.inspectorView();
  auto* column = inspector ? qobject_cast<QVBoxLayout*>(inspector->layout()) : nullptr;
  if (!column) return window;
  auto* wells = new QFormLayout;
  panel.keyColor = new HVColorWell(inspector, defaultKeyColor());
  panel.keyColor->setObjectName(QStringLiteral("keyColor"));
  panel.keyColor->setFixedSize(60, 24);
  wells->addRow(QStringLiteral("Key color:"), panel.keyColor);
  column->insertLayout(column->count() - 1, wells);  // above the closing stretch
  return window;
}

}  // namespace

OV_REGISTER_NIB("ChromacityKey.nib", buildChromacityKeyNib)
