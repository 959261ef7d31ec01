/*
 * Runs the resize panel, whose two rows, width and height, each hold a size, a scale in percent
 * and its reciprocal. An edit or a click leads to updateValues, which treats some fields as given
 * and recomputes the rest against the active layer: scales give sizes in relative mode, sizes give
 * scales otherwise. A change of layer takes the same path. In proportional mode one row leads and
 * the other is overwritten.
 */
#include "ResizeInterface.h"

#include "PanelText.h"
#include "ResampleParameters.h"
#include "document/layers/Layer.h"
#include "engine/core/EngineData.h"
#include "engine/core/LayerModifierEngine.h"
#include "platform/ClassRegistry.h"
#include "platform/NotificationCenter.h"
#include "raster/OBitmap.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

#include <cmath>

OV_REGISTER_CLASS(ResizeInterface, Interface)

using namespace resample;
using namespace resample::resize;

ResizeInterface::~ResizeInterface() {
  // The handlers capture this, so they must be gone before the panel is, in case a widget or the
  // notification centre outlives it.
  for (const QMetaObject::Connection& c : observers_) QObject::disconnect(c);
  NotificationCenter::defaultCenter().removeObserver(this);
}

bool ResizeInterface::hasControls() const {
  return size[0] && size[1] && scale[0][0] && scale[0][1] && scale[1][0] && scale[1][1] && relative &&
         proportional && adjust;
}

// Listens to textEdited, clicked and idClicked, which Qt sends for the user's actions and not for
// setText or setChecked. This lets updateValues rewrite the fields without calling itself again.
void ResizeInterface::connectControls() {
  if (!hasControls()) return;
  for (int r = 0; r < 2; ++r) {
    observers_.push_back(
        QObject::connect(size[r], &QLineEdit::textEdited, size[r], [this] { sizeDidChange(); }));
    for (int c = 0; c < 2; ++c)
      observers_.push_back(QObject::connect(scale[r][c], &QLineEdit::textEdited, scale[r][c],
                                            [this, r, c] { textDidChange(r, c); }));
  }
  for (QCheckBox* box : {relative.data(), proportional.data()})
    observers_.push_back(QObject::connect(box, &QCheckBox::clicked, box, [this] { modeChanged(); }));
  observers_.push_back(QObject::connect(adjust, &QButtonGroup::idClicked, adjust, [this](int) { modeChanged(); }));
  // Sizes and scales are tied to the active layer, so a newly selected one needs them recomputed.
  NotificationCenter::defaultCenter().addObserver(this, "LayerSelect", nullptr,
                                                  [this](const Notification&) { updateValues(); });
}

void ResizeInterface::modifyDataToReflectDefaults(EngineData& data) const {
  Interface::modifyDataToReflectDefaults(data);
  data.setObject(PlistValue(engineName), engineKey);
  data.setBool(true, relativeKey);
  data.setBool(true, proportionalKey);
  data.setBool(false, adjustVerticalKey);
  data.setObject(PlistValue(std::string("100.0 points")), widthKey);
  data.setObject(PlistValue(std::string("100.0 points")), heightKey);
  data.setDouble(0.5, scaleXKey);
  data.setDouble(0.5, scaleYKey);
}

// Sizes are stored as the text in the field, unit included. Of each scale row only the percentage
// is kept, as a fraction; the reciprocal is worked out again on display.
void ResizeInterface::modifyDataToReflectSettings(EngineData& data) {
  if (!hasControls()) return;
  data.setObject(PlistValue(engineName), engineKey);
  data.setBool(relative->isChecked(), relativeKey);
  data.setBool(proportional->isChecked(), proportionalKey);
  // Button 0 is "Height leads", so it stands for true.
  data.setBool(adjust->checkedId() == 0, adjustVerticalKey);
  data.setObject(PlistValue(textOf(size[0])), widthKey);
  data.setObject(PlistValue(textOf(size[1])), heightKey);
  data.setDouble(doubleOf(scale[0][0]) / 100, scaleXKey);
  data.setDouble(doubleOf(scale[1][0]) / 100, scaleYKey);
}

void ResizeInterface::updateToReflectEngineData(const EngineData& data) {
  if (!hasControls()) return;
  relative->setChecked(data.boolForKey(relativeKey));
  proportional->setChecked(data.boolForKey(proportionalKey));
  if (auto* cell = adjust->button(data.boolForKey(adjustVerticalKey) ? 0 : 1)) cell->setChecked(true);
  const double scales[2] = {data.doubleForKey(scaleXKey), data.doubleForKey(scaleYKey)};
  for (int r = 0; r < 2; ++r) {
    // A scale of 0 or less is shown as 100 %, which also keeps the division below valid. A scale
    // of 0.5 gives 50.00 and 200.00.
    const double s = scales[r] <= 0 ? 1.0 : scales[r];
    scale[r][0]->setText(formatted("%.2f", s * 100));
    scale[r][1]->setText(formatted("%.2f", 100 / s));
  }
  const PlistValue w = data.objectForKey(widthKey), h = data.objectForKey(heightKey);
  size[0]->setText(w.isString() ? QString::fromStdString(w.asString()) : QString());
  size[1]->setText(h.isString() ? QString::fromStdString(h.asString()) : QString());
  // Once, when the panel is made: the enabled states follow the data's mode.
  if (!started_) {
    started_ = true;
    // Also runs updateValues, so the dependent fields are recomputed for the active layer right
    // after the stored ones are shown.
    modeChanged();
  }
}

void ResizeInterface::contextSwitch() {
  Interface::contextSwitch();
  updateValues();
}

double ResizeInterface::layerDpi() {
  auto layer = LayerModifierEngine::activeLayer();
  return layer ? layer->dpi() : 72.0;
}

namespace {
// Pixels over resolution give inches: 600 pixels at 300 dpi are 2 inches. Without a layer or
// bitmap, 100 points stand in, so the panel still has a side to divide by.
HVMeasurementUnit layerSide(bool wide) {
  auto layer = LayerModifierEngine::activeLayer();
  auto bitmap = layer ? layer->bitmap() : nullptr;
  if (!bitmap) return HVMeasurementUnit(100.0, HVMeasurementUnit::point);
  return HVMeasurementUnit((wide ? bitmap->pixelsWide() : bitmap->pixelsHigh()) / layer->dpi(),
                           HVMeasurementUnit::inch);
}
}  // namespace

HVMeasurementUnit ResizeInterface::layerWidth() { return layerSide(true); }
HVMeasurementUnit ResizeInterface::layerHeight() { return layerSide(false); }

// Keeps the two cells of a row reciprocal, with a product of 10000 in percent: 40 in one puts
// 250.00 in the other. The sign is dropped for this, and a value near 0 empties the other cell
// instead of dividing by it.
void ResizeInterface::textDidChange(int row, int column) {
  if (!hasControls()) return;
  const double v = std::fabs(doubleOf(scale[row][column]));
  scale[row][1 - column]->setText(v > 1e-6 ? formatted("%.2f", 10000 / v) : QString());
  updateValues();
}

void ResizeInterface::sizeDidChange() { updateValues(); }

// A button's id equals the row that follows: 1, "Width leads", locks row 1, the height. A field is
// open only if its row is free and its column belongs to the mode, sizes for absolute and scales
// for relative.
void ResizeInterface::modeChanged() {
  if (!hasControls()) return;
  const bool R = relative->isChecked(), P = proportional->isChecked();
  const int t = adjust->checkedId();
  for (QAbstractButton* cell : adjust->buttons()) cell->setEnabled(P);
  for (int r = 0; r < 2; ++r) {
    const bool free = !P || t != r;
    size[r]->setEnabled(!R && free);
    scale[r][0]->setEnabled(R && free);
    scale[r][1]->setEnabled(R && free);
  }
  updateValues();
}

// Expects one of the two buttons to be checked, since checkedId() is -1 otherwise and m would
// index past the rows. It only writes texts; which fields are enabled is left to modeChanged.
void ResizeInterface::updateValues() {
  if (!hasControls()) return;
  const int m = 1 - adjust->checkedId();  // the leading row
  const int other = 1 - m;
  const bool P = proportional->isChecked();
  const double dpi = layerDpi();
  const HVMeasurementUnit dims[2] = {layerWidth(), layerHeight()};
  if (relative->isChecked()) {
    // The leading row's scales are copied first, because the loop below computes both sizes from
    // them.
    if (P)
      for (int c = 0; c < 2; ++c) scale[other][c]->setText(scale[m][c]->text());
    for (int r = 0; r < 2; ++r) {
      // Each size keeps the unit already in its field: 50 % of a 2 inch side shown in centimetres
      // becomes 50 * 5.08 / 100 = 2.54.
      HVMeasurementUnit cell(textOf(size[r]));
      const int unit = cell.measurementUnit();
      cell.setValue(doubleOf(scale[r][0]) * dims[r].valueInUnit(unit, dpi) / 100, unit);
      size[r]->setText(QString::fromStdString(cell.stringValue()));
    }
  } else {
    if (P) {
      const HVMeasurementUnit leading(textOf(size[m]));
      // The factor by which the leading side changes: on a layer of 4 x 2 inches, a width of 3
      // inches gives 0.75, and the height becomes 1.5. The follower takes over the leading field's
      // unit.
      const double f = std::fabs(leading.valueInUnit(HVMeasurementUnit::pixel, dpi) /
                                 dims[m].valueInUnit(HVMeasurementUnit::pixel, dpi));
      const int unit = leading.measurementUnit();
      HVMeasurementUnit follower(dims[other].valueInUnit(unit, dpi) * f, unit);
      follower.roundToDigits();
      size[other]->setText(QString::fromStdString(follower.stringValue()));
    }
    // Runs after the follower's text is set, since it reads both sizes back from the fields to get
    // their scales.
    for (int r = 0; r < 2; ++r) {
      const HVMeasurementUnit cell(textOf(size[r]));
      const double ratio = std::fabs(cell.valueInUnit(HVMeasurementUnit::pixel, dpi) /
                                     dims[r].valueInUnit(HVMeasurementUnit::pixel, dpi));
      // A size near 0 has no usable reciprocal, so both scale cells are emptied.
      const bool shown = ratio > 1e-6;
      scale[r][0]->setText(shown ? formatted("%.2f", 100 * ratio) : QString());
      scale[r][1]->setText(shown ? formatted("%.2f", 100 / ratio) : QString());
    }
  }
}

namespace {

// Builds the widgets and hands them to the owner, which must be a ResizeInterface. The parts that
// hasControls asks for have to exist before connectControls is called, or it returns without
// connecting anything.
QWidget* buildResizeNib(Interface& owner) {
  auto& panel = static_cast<ResizeInterface&>(owner);
  auto* window = new QWidget;
  window->setWindowTitle(QStringLiteral("Resize"));
  auto* inspector = new QWidget(window);
  auto* grid = new QGridLayout(inspector);
  grid->addWidget(new QLabel(QStringLiteral("Size"), inspector), 0, 1);
  grid->addWidget(new QLabel(QStringLiteral("Scale %"), inspector), 0, 2);
  grid->addWidget(new QLabel(QStringLiteral("Reciprocal %"), inspector), 0, 3);
  const char* rows[2] = {"Width:", "Height:"};
  for (int r = 0; r < 2; ++r) {
    grid->addWidget(new QLabel(QString::fromUtf8(rows[r]), inspector), r + 1, 0, Qt::AlignRight);
    panel.size[r] = numberField(inspector, r == 0 ? "width" : "height", 130);
    grid->addWidget(panel.size[r], r + 1, 1);
    for (int c = 0; c < 2; ++c) {
      panel.scale[r][c] = numberField(inspector, "", 80);
      panel.scale[r][c]->setObjectName(QStringLiteral("scale%1%2").arg(r).arg(c));
      grid->addWidget(panel.scale[r][c], r + 1, 2 + c);
    }
  }
  panel.relative = new QCheckBox(QStringLiteral("Relative"), inspector);
  panel.relative->setObjectName(QStringLiteral("relative"));
  panel.proportional = new QCheckBox(QStringLiteral("Proportional"), inspector);
  panel.proportional->setObjectName(QStringLiteral("proportional"));
  grid->addWidget(panel.relative, 3, 1);
  grid->addWidget(panel.proportional, 3, 2, 1, 2);
  panel.adjust = new QButtonGroup(inspector);
  auto* widthLeads = new QRadioButton(QStringLiteral("Width leads"), inspector);
  widthLeads->setObjectName(QStringLiteral("widthLeads"));
  auto* heightLeads = new QRadioButton(QStringLiteral("Height leads"), inspector);
  heightLeads->setObjectName(QStringLiteral("heightLeads"));
  // These ids carry meaning: modeChanged compares them with row numbers, updateValues subtracts
  // them from 1 to find the leading row, and the stored AdjustVertical is true for 0.
  panel.adjust->addButton(heightLeads, 0);
  panel.adjust->addButton(widthLeads, 1);
  // Gives the group a checked button from the start, which updateValues relies on, and matches the
  // default of AdjustVertical, false.
  widthLeads->setChecked(true);
  grid->addWidget(widthLeads, 4, 1);
  grid->addWidget(heightLeads, 4, 2, 1, 2);
  auto* layout = new QVBoxLayout(window);
  layout->addWidget(inspector);
  panel.setInspectorView(inspector);
  panel.setInitialFirstResponder(panel.scale[0][0]);
  // Comes last, once each control is in place and the initial button is checked.
  panel.connectControls();
  return window;
}

}  // namespace

OV_REGISTER_NIB("Resize.nib", buildResizeNib)
