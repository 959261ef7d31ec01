/*
 * Keeps the engine data, a text field and a slider in step for each of the two scale factors.
 * buildScaleNib makes the widgets, stores them in the panel and then calls connectControls; from
 * there on typing moves the slider and moving the slider rewrites the text. The field is what
 * counts: modifyDataToReflectSettings takes the factors from the fields alone, and the slider
 * follows in whole percent. Row 0 is horizontal and row 1 vertical throughout.
 */
#include "ScaleInterface.h"

#include "GeometryPanels.h"
#include "GeometryParameters.h"
#include "engine/core/EngineData.h"
#include "engine/modules/CentreClick.h"
#include "kit/HVMaths.h"
#include "platform/ClassRegistry.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>

#include <algorithm>

OV_REGISTER_CLASS(ScaleInterface, Interface)

ScaleInterface::~ScaleInterface() {
  // The lambdas capture this, but their connections belong to the widgets, which may outlive the
  // panel. Cutting them here stops a later edit from calling into a destroyed object.
  for (const QMetaObject::Connection& c : observers_) QObject::disconnect(c);
}

void ScaleInterface::modifyDataToReflectDefaults(EngineData& data) const {
  Interface::modifyDataToReflectDefaults(data);
  geometry::scale::parameters().writeDefaults(data);
}

// Needs both matrices filled, as a null entry is skipped and stays unconnected. Each call adds
// another set of connections, so it is called once, at the end of the nib.
void ScaleInterface::connectControls() {
  for (int r = 0; r < 2; ++r) {
    // textEdited fires for typing but not for setText, so the text sliderMoved writes does not
    // come back through here.
    if (QLineEdit* field = fieldMatrix[size_t(r)])
      observers_.push_back(QObject::connect(field, &QLineEdit::textEdited, field, [this, r] { textDidChange(r); }));
    if (QSlider* slider = sliderMatrix[size_t(r)])
      observers_.push_back(QObject::connect(slider, &QSlider::valueChanged, slider, [this, r] { sliderMoved(r); }));
  }
}

namespace {
// Blocks the slider's signals while setting it, because valueChanged would run sliderMoved and
// overwrite the field: a typed 33.3 puts the slider at 33, and the field would jump to 33.0. A
// typed 1000 parks the slider at its maximum of 400 while the field keeps its number.
void setQuietly(QSlider* slider, double percent) {
  if (!slider) return;
  const QSignalBlocker quiet(slider);
  slider->setValue(int(std::clamp(HVRound(percent), double(slider->minimum()), double(slider->maximum()))));
}
}  // namespace

void ScaleInterface::updateToReflectEngineData(const EngineData& data) {
  const std::string* keys[2] = {&geometry::scale::scaleXKey, &geometry::scale::scaleYKey};
  for (int r = 0; r < 2; ++r) {
    const double percent = data.doubleForKey(*keys[r]) * 100.0;
    if (fieldMatrix[size_t(r)]) fieldMatrix[size_t(r)]->setText(geometry::fixed(percent, 1));
    setQuietly(sliderMatrix[size_t(r)], percent);
  }
  if (originX) originX->setText(geometry::fixed(data.doubleForKey(geometry::centerXKey) * 100.0, 2));
  if (originY) originY->setText(geometry::fixed(data.doubleForKey(geometry::centerYKey) * 100.0, 2));
  geometry::showBounds(bounds, data);
}

void ScaleInterface::modifyDataToReflectSettings(EngineData& data) {
  const std::string* keys[2] = {&geometry::scale::scaleXKey, &geometry::scale::scaleYKey};
  // Percent goes back to a factor, 150.0 to 1.5, without the slider's limits or its rounding.
  for (int r = 0; r < 2; ++r)
    if (fieldMatrix[size_t(r)]) data.setDouble(geometry::fieldValue(fieldMatrix[size_t(r)]) / 100.0, *keys[r]);
  if (originX) data.setDouble(geometry::fieldValue(originX) / 100.0, geometry::centerXKey);
  if (originY) data.setDouble(geometry::fieldValue(originY) / 100.0, geometry::centerYKey);
  geometry::storeBounds(bounds, data);
}

void ScaleInterface::textDidChange(int row) {
  // Any row but 0 counts as 1, which keeps the index inside the two-entry arrays.
  row = row == 0 ? 0 : 1;
  setQuietly(sliderMatrix[size_t(row)], geometry::fieldValue(fieldMatrix[size_t(row)]));
}

void ScaleInterface::sliderMoved(int row) {
  row = row == 0 ? 0 : 1;
  if (fieldMatrix[size_t(row)] && sliderMatrix[size_t(row)])
    fieldMatrix[size_t(row)]->setText(geometry::fixed(sliderMatrix[size_t(row)]->value(), 1));
}

void ScaleInterface::customMouseDown(NSPoint point, Layer* layer, Document* document) {
  setCentreFromClick(point, layer, document, bounds.data(), originX.data(), originY.data());
}

namespace {

QWidget* buildScaleNib(Interface& owner) {
  auto& panel = static_cast<ScaleInterface&>(owner);
  auto* window = new QWidget;
  window->setWindowTitle(QStringLiteral("Scale"));
  auto* inspector = new QWidget(window);
  auto* column = new QVBoxLayout(inspector);
  auto* grid = new QGridLayout;
  const char* names[2] = {"Horizontal:", "Vertical:"};
  for (int r = 0; r < 2; ++r) {
    QLineEdit* field = geometry::addField(inspector, grid, r, QString::fromUtf8(names[r]),
                                          QStringLiteral("field%1").arg(r), "%");
    auto* slider = new QSlider(Qt::Horizontal, inspector);
    slider->setObjectName(QStringLiteral("slider%1").arg(r));
    // Negative percentages mirror the content; at 0 ScaleAction falls back to a factor of 1.
    slider->setRange(-400, 400);  // percent
    slider->setMinimumWidth(160);
    grid->addWidget(slider, r, 3);
    panel.fieldMatrix[size_t(r)] = field;
    panel.sliderMatrix[size_t(r)] = slider;
  }
  grid->addWidget(new QLabel(QStringLiteral("Centre"), inspector), 2, 0, 1, 3);
  panel.originX = geometry::addField(inspector, grid, 3, QStringLiteral("x:"), QStringLiteral("originX"), "%");
  panel.originY = geometry::addField(inspector, grid, 4, QStringLiteral("y:"), QStringLiteral("originY"), "%");
  grid->setColumnStretch(3, 1);
  column->addLayout(grid);
  panel.bounds = geometry::addBoundsMatrix(inspector, column);
  column->addStretch(1);
  auto* layout = new QVBoxLayout(window);
  layout->addWidget(inspector);
  panel.setInspectorView(inspector);
  panel.setInitialFirstResponder(panel.fieldMatrix[0]);
  panel.connectControls();
  return window;
}

}  // namespace

OV_REGISTER_NIB("Scale.nib", buildScaleNib)
