/*
 * Shows four percent ranges as sliders with read-only text fields beside them; the fields hold the
 * values that the rest of the code reads. A slider move goes into the fields, from there to the
 * fill tool through publish(), and then into the user defaults. Loading runs from the defaults
 * into the fields, then into the sliders, and ends with publish() too. Until
 * registerWithInspector() loads the stored values, the pane shows the tool's own starting
 * tolerances.
 */
#include "ui/inspectors/FillInspector.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include <cmath>

#include "app/shell/PreferencesDefaults.h"
#include "document/layers/LayerEnvironment.h"
#include "kit/HVDefaults.h"
#include "ui/inspectors/InspectorSynchronizer.h"
#include "ui/inspectors/NestInspector.h"
#include "ui/tools/ToolEvents.h"
#include "ui/widgets/HVMinMaxSlider.h"

namespace {
const char* const kMinKeys[4] = {"HueMin", "SaturationMin", "BrightnessMin", "AlphaMin"};
const char* const kMaxKeys[4] = {"HueMax", "SaturationMax", "BrightnessMax", "AlphaMax"};
}  // namespace

FillInspector& FillInspector::sharedInstance() {
  static FillInspector* shared = new FillInspector;  // lives as long as the process
  return *shared;
}

FillInspector::FillInspector() {
  box_ = new QWidget;
  box_->setObjectName(QStringLiteral("FillInspector"));
  auto* title = new QLabel(localizedUiText("FillInsp"), box_);
  title->setAlignment(Qt::AlignCenter);
  auto* form = new QWidget(box_);
  auto* grid = new QGridLayout(form);
  grid->setContentsMargins(0, 0, 0, 0);
  const char* titles[4] = {"FillHue", "FillSaturation", "FillBrightness", "FillAlpha"};
  const ToolEvents::FillTolerances initial;  // the fill tool's own starting values
  const double start[4][2] = {{initial.hueFull, initial.hueZero},
                              {initial.saturationFull, initial.saturationZero},
                              {initial.brightnessFull, initial.brightnessZero},
                              {initial.alphaFull, initial.alphaZero}};
  for (int c = 0; c < 4; ++c) {
    sliders_[c] = new HVMinMaxSlider(form);
    sliders_[c]->setLowerLimit(0.0);
    sliders_[c]->setUpperLimit(100.0);
    sliders_[c]->setMinimumHeight(20);
    // Rounded, not truncated: 0.29 * 100 is slightly below 29 in binary and would otherwise show
    // as 28.
    mins_[c] = new QLineEdit(QString::number(std::lround(start[c][0] * 100)), form);
    maxs_[c] = new QLineEdit(QString::number(std::lround(start[c][1] * 100)), form);
    for (QLineEdit* field : {mins_[c], maxs_[c]}) {
      field->setReadOnly(true);  // the sliders set them
      field->setFixedWidth(44);
      field->setAlignment(Qt::AlignRight);
    }
    // Each component takes two grid rows: the label across all three columns, then minimum, slider
    // and maximum. Alpha, c = 3, fills rows 6 and 7.
    grid->addWidget(new QLabel(localizedUiText(titles[c]), form), 2 * c, 0, 1, 3);
    grid->addWidget(mins_[c], 2 * c + 1, 0);
    grid->addWidget(sliders_[c], 2 * c + 1, 1);
    grid->addWidget(maxs_[c], 2 * c + 1, 2);
    sliders_[c]->setAction([this](HVMinMaxSlider&) { sliderChanged(); });
  }
  grid->setColumnStretch(1, 1);
  // The knobs are set from the rounded field text, so both start at the same whole percent.
  for (int c = 0; c < 4; ++c) sliders_[c]->setMinValue(mins_[c]->text().toInt());
  for (int c = 0; c < 4; ++c) sliders_[c]->setMaxValue(maxs_[c]->text().toInt());
  auto* layout = new QVBoxLayout(box_);
  layout->setContentsMargins(4, 4, 4, 4);
  layout->addWidget(title);
  layout->addWidget(form);
  layout->addStretch(1);
  box_->resize(260, 420);
}

void FillInspector::registerWithInspector(InspectorSynchronizer* inspector) {
  inspector->addInspector(box_, localizedUiText("FillInsp"), this);
  loadDefaults();
}

void FillInspector::loadDefaults() {
  // Stored in the order hue, brightness, saturation, alpha; a missing key keeps the field.
  for (int c : {kHue, kBrightness, kSaturation, kAlpha}) {
    initIntIn(kMinKeys[c], *mins_[c]);
    initIntIn(kMaxKeys[c], *maxs_[c]);
  }
  for (int c = 0; c < 4; ++c) sliders_[c]->setMinValue(mins_[c]->text().toInt());
  for (int c = 0; c < 4; ++c) sliders_[c]->setMaxValue(maxs_[c]->text().toInt());
  publish();
}

void FillInspector::sliderChanged() {
  for (int c = 0; c < 4; ++c) {
    // The fraction is dropped, so a knob at 37.8 gives 37 and the tool gets 0.37. The knob itself
    // is not moved back to 37.
    mins_[c]->setText(QString::number(static_cast<int>(std::trunc(sliders_[c]->minValue()))));
    maxs_[c]->setText(QString::number(static_cast<int>(std::trunc(sliders_[c]->maxValue()))));
  }
  publish();
  storeDefaults();  // at once: a crash later keeps them
}

void FillInspector::storeDefaults() {
  // Keys and fields share the index c, so this order decides only when each is written, not which
  // field goes under which key.
  for (int c : {kHue, kBrightness, kSaturation, kAlpha}) {
    registerIntFrom(kMinKeys[c], *mins_[c]);
    registerIntFrom(kMaxKeys[c], *maxs_[c]);
  }
  HVFlushDefaults();
}

// Text that is not a number counts as 0. The component is not range-checked and must be 0 to 3.
double FillInspector::minTolerance(int component) const { return mins_[component]->text().toInt() / 100.0; }
double FillInspector::maxTolerance(int component) const { return maxs_[component]->text().toInt() / 100.0; }

void FillInspector::publish() const {
  ToolEvents::FillTolerances t;
  // The lower value is the Full bound and the upper one the Zero bound, the same pairing as in the
  // constructor's start table; the two have to agree.
  t.hueFull = minTolerance(kHue);
  t.hueZero = maxTolerance(kHue);
  t.saturationFull = minTolerance(kSaturation);
  t.saturationZero = maxTolerance(kSaturation);
  t.brightnessFull = minTolerance(kBrightness);
  t.brightnessZero = maxTolerance(kBrightness);
  t.alphaFull = minTolerance(kAlpha);
  t.alphaZero = maxTolerance(kAlpha);
  ToolEvents::setFillTolerances(t);
}
