/*
 * Adds the settings of an ActionData to the engine inspector's form. The controls are built into
 * the extra row, filled from the data by fetchData and read back by setDataNoSave; both let the
 * base class do its share first and stop there when the data is no ActionData. The slider holds
 * the intensity: the field only mirrors it or feeds it, and the slider alone is read back.
 */
#include "actionmanager/ActionInspector.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>

#include "document/layers/LayerEnvironment.h"
#include "engine/core/ActionData.h"

namespace {
QString text(const std::string& key) {
  return QString::fromStdString(LayerEnvironment::current().localizedString(key));
}
}  // namespace

void ActionInspector::buildExtraControls(QWidget* extra) {
  auto* row = new QHBoxLayout(extra);
  row->setContentsMargins(0, 0, 0, 0);
  compButton_ = new QComboBox(extra);
  compButton_->setObjectName("compButton");
  filterButton_ = new QComboBox(extra);
  filterButton_->setObjectName("filterButton");
  // Item index and tag are the same number.
  for (int tag = 0; tag < 12; ++tag) {
    // setDataNoSave turns the current index straight into a name, so an item inserted or moved
    // here would store another mode than the one shown.
    compButton_->addItem(text("Comp" + ActionData::compositingNameForTag(tag)));
    filterButton_->addItem(text("Filter" + ActionData::filteringNameForTag(tag)));
  }
  intensity_ = new QSlider(Qt::Horizontal, extra);
  intensity_->setObjectName("intensity");
  intensity_->setRange(0, 100);
  intensity_->setMinimumWidth(80);
  intensityText_ = new QLineEdit(extra);
  intensityText_->setObjectName("intensityText");
  intensityText_->setValidator(new QIntValidator(0, 100, intensityText_));
  intensityText_->setFixedWidth(40);
  intensityText_->setAlignment(Qt::AlignRight);
  canBeMask_ = new QCheckBox(text("InspCanBeMask"), extra);
  canBeMask_->setObjectName("canBeMask");
  row->addWidget(compButton_);
  row->addWidget(filterButton_);
  row->addWidget(new QLabel(text("AMIntensity"), extra));
  row->addWidget(intensity_, 1);
  row->addWidget(intensityText_);
  row->addWidget(canBeMask_);
  // The two connections cannot chase each other: setText does not emit editingFinished, and
  // setValue emits nothing when the value stays the same.
  connect(intensity_, &QSlider::valueChanged, intensityText_, [this](int v) { intensityText_->setText(QString::number(v)); });
  connect(intensityText_, &QLineEdit::editingFinished, intensity_, [this] { intensity_->setValue(intensityText_->text().toInt()); });
}

void ActionInspector::fetchData(const EngineData& data) {
  EngineInspector::fetchData(data);
  const auto* action = dynamic_cast<const ActionData*>(&data);
  if (!action) return;
  compButton_->setCurrentIndex(action->compositingTag());
  filterButton_->setCurrentIndex(action->filteringTag());
  // Truncated: 0.57 shows as 56, as the stored value is a little below.
  const int percent = static_cast<int>(action->intensity() * 100.0);
  intensity_->setValue(percent);
  // Set by hand as well, because a slider already standing at this percent emits nothing and the
  // field would keep whatever was typed in it.
  intensityText_->setText(QString::number(percent));
  canBeMask_->setChecked(action->canDefineMask());
}

void ActionInspector::setDataNoSave(EngineData& data) const {
  EngineInspector::setDataNoSave(data);
  auto* action = dynamic_cast<ActionData*>(&data);
  if (!action) return;
  action->setCompositing(ActionData::compositingNameForTag(compButton_->currentIndex()));
  action->setFiltering(ActionData::filteringNameForTag(filterButton_->currentIndex()));
  // From percent back to a fraction: 56 on the slider stores 0.56.
  action->setIntensity(intensity_->value() / 100.0);
  action->setCanDefineMask(canBeMask_->isChecked());
  action->touch();
}

void ActionInspector::resetExtraControls() {
  intensity_->setValue(100);
  intensityText_->setText("100");
  canBeMask_->setChecked(false);
  // The pop-ups have no fixed default here. They take the tags of this data, and stay as they are
  // when it is no ActionData.
  const auto data = dataReflectingCurrentSettings();  // kept while its settings are read
  if (const auto* action = dynamic_cast<const ActionData*>(data.get())) {
    compButton_->setCurrentIndex(action->compositingTag());
    filterButton_->setCurrentIndex(action->filteringTag());
  }
}
