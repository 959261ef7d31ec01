/*
 * Counts the levels of the active view's layer and shows them as a picture, four percentages and a
 * number of colours. While active, the pane counts again on each notification it observes; a busy
 * document or a layer without a bitmap clears it. update() first fits the channel list to the
 * colour space and alpha, then hands the counts to the view, and then has changeChannel() set the
 * channel. The statistics are read back from the view, so they have to come after that.
 */
#include "ui/inspectors/HistogramInspector.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

#include "app/shell/PreferencesDefaults.h"
#include "document/layers/Layer.h"
#include "document/layers/LayerEnvironment.h"
#include "kit/HVColorSpaceCodes.h"
#include "platform/NotificationCenter.h"
#include "raster/HVColorCounter.h"
#include "raster/HVImageHistogram.h"
#include "raster/OBitmap.h"
#include "ui/inspectors/HistogramView.h"
#include "ui/inspectors/InspectorSynchronizer.h"
#include "ui/inspectors/NestInspector.h"
#include "ui/window/DocView.h"

namespace {
// The spelling is part of the stored setting; another one would lose the choice already saved.
constexpr const char* kCumulativeKey = "cummulativeInspector";
}  // namespace

HistogramInspector& HistogramInspector::sharedInstance() {
  static HistogramInspector* shared = new HistogramInspector;  // lives as long as the process
  return *shared;
}

HistogramInspector::HistogramInspector() {
  for (const char* key : {"Channels", "Red", "Green", "Blue", "Alpha"}) rgbItems_ << localizedUiText(key);
  for (const char* key : {"Channels", "Cyan", "Magenta", "Yellow", "Black", "Alpha"}) cmykItems_ << localizedUiText(key);
  insBox_ = new QWidget;
  insBox_->setObjectName(QStringLiteral("HistogramInspector"));
  auto* title = new QLabel(localizedUiText("HistInsp"), insBox_);
  title->setAlignment(Qt::AlignCenter);
  channelPopup_ = new QComboBox(insBox_);
  channelPopup_->addItems(rgbItems_);
  histView_ = new HistogramView(insBox_);
  histView_->setFixedSize(240, 140);
  auto* choice = new QWidget(insBox_);
  auto* choiceRow = new QHBoxLayout(choice);
  choiceRow->setContentsMargins(0, 0, 0, 0);
  cummulative_ = new QButtonGroup(this);
  const char* keys[2] = {"HistCumulative", "HistPlain"};
  for (int tag = 0; tag < 2; ++tag) {
    cells_[tag] = new QRadioButton(localizedUiText(keys[tag]), choice);
    cummulative_->addButton(cells_[tag], tag);
    choiceRow->addWidget(cells_[tag]);
  }
  choiceRow->addStretch(1);
  // Plain is checked first, so that a stored choice read after it takes its place. Tag 0 is
  // cumulative, tag 1 plain.
  cells_[1]->setChecked(true);
  initTagIn(kCumulativeKey, *cummulative_);
  histView_->setCumulative(cummulative_->checkedId() == 0);

  auto* stats = new QWidget(insBox_);
  auto* grid = new QGridLayout(stats);
  grid->setContentsMargins(0, 0, 0, 0);
  const char* fieldKeys[5] = {"HistMin", "HistMax", "HistMode", "HistMean", "HistColors"};
  for (int i = 0; i < 5; ++i) {
    fields_[i] = new QLabel(QStringLiteral("?"), stats);
    fields_[i]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    fields_[i]->setMinimumWidth(48);
    // Four fields go two to a row and the fifth alone below: i = 3 has its label in row 1, column
    // 2 and its value in column 3.
    const int row = i < 4 ? i / 2 : 2, column = i < 4 ? (i % 2) * 2 : 0;
    grid->addWidget(new QLabel(localizedUiText(fieldKeys[i]), stats), row, column);
    grid->addWidget(fields_[i], row, column + 1);
  }

  auto* layout = new QVBoxLayout(insBox_);
  layout->setContentsMargins(4, 4, 4, 4);
  layout->addWidget(title);
  layout->addWidget(channelPopup_);
  layout->addWidget(histView_, 0, Qt::AlignHCenter);
  layout->addWidget(choice);
  layout->addWidget(stats);
  layout->addStretch(1);
  insBox_->resize(260, 420);

  // Both signals come only from the user's own choice, so filling the list in update() does not
  // call changeChannel().
  connect(channelPopup_, &QComboBox::activated, this, [this] { changeChannel(); });
  connect(cummulative_, &QButtonGroup::idClicked, this, [this] { changeCummulative(); });
  clear();
}

void HistogramInspector::registerWithInspector(InspectorSynchronizer* inspector) {
  inspector->addInspector(insBox_, localizedUiText("HistInsp"), this);
}

void HistogramInspector::activate() {
  auto& center = NotificationCenter::defaultCenter();
  for (const char* name : {"FullInspectorUpdate", "DidChange", "ContextSwitch", "LayerSelect", "LayerPlus", "LayerMinus",
                           "DocumentBusy", "DocumentIdle"})
    center.addObserver(this, name, nullptr, [this](const Notification&) { update(); });
  // Nothing was observed while the pane was inactive, so its contents may be out of date.
  update();
}

void HistogramInspector::deactivate() { NotificationCenter::defaultCenter().removeObserver(this); }

void HistogramInspector::update() {
  DocView* view = NestInspector::activeView();
  const std::shared_ptr<Layer> layer = view ? view->toProcessLayer() : nullptr;
  const std::shared_ptr<OBitmap> bitmap = layer ? layer->bitmap() : nullptr;
  // A bitmap can only have come from a view, so view is not null in the second test.
  if (!bitmap || !view->isIdle()) {
    clear();
    return;
  }
  const std::string& name = bitmap->colorSpaceName();
  const int code = HVColorSpaceFromNamedSpace(name);
  int index = channelPopup_->currentIndex();
  QStringList items = code == 4 ? cmykItems_ : rgbItems_;
  if (code == 0 || code == 1) items = QStringList{items.front(), items.back()};  // grey: the sum and alpha
  // Alpha is last in either list. Grey without alpha leaves only the sum, and the popup is then
  // disabled.
  if (!bitmap->hasAlpha()) items.removeLast();
  // The choice is kept by position, not by name: Blue, 3, turns into Yellow in CMYK. A position
  // past the end, such as CMYK alpha, 5, in an RGB list, falls back to the sum.
  if (index < 0 || index >= items.size()) index = 0;
  filling_ = true;
  channelPopup_->clear();
  channelPopup_->addItems(items);
  channelPopup_->setEnabled(items.size() > 1);
  for (QRadioButton* cell : cells_) cell->setEnabled(true);
  channelPopup_->setCurrentIndex(index);
  filling_ = false;
  int counts[5][256] = {};
  imageHistogram(*bitmap, counts);
  histView_->setHistogram(counts, name);
  // The view still has its old channel after setHistogram(), so the list's choice is applied
  // again; this also refreshes the four statistics.
  changeChannel();
  fields_[4]->setText(QString::number(numberOfColors(*bitmap)));
}

void HistogramInspector::changeChannel() {
  const int index = std::max(0, channelPopup_->currentIndex());
  // Fewer than three items means grey, whose alpha is in row 3 of the counts. In longer lists the
  // rows follow the sum in order, so item 2, Green, is channel 1.
  const int channel = channelPopup_->count() < 3 ? (index == 0 ? -1 : 3) : index - 1;
  histView_->setChannel(channel);
  showStatistics();
}

void HistogramInspector::showStatistics() {
  const double values[4] = {histView_->minimum(), histView_->maximum(), histView_->mode(), histView_->mean()};
  // The fraction is dropped: level 128 is 0.5019 and shows as 50.
  for (int i = 0; i < 4; ++i) fields_[i]->setText(QString::number(static_cast<int>(values[i] * 100)));
}

void HistogramInspector::changeCummulative() {
  histView_->setCumulative(cummulative_->checkedId() == 0);
  registerTagFrom(kCumulativeKey, *cummulative_);
}

// The list keeps its items and position, so update() can take up the same choice when a bitmap is
// back.
void HistogramInspector::clear() {
  histView_->clearHistogram();
  channelPopup_->setEnabled(false);
  for (QRadioButton* cell : cells_) cell->setEnabled(false);
  for (QLabel* field : fields_) field->setText(QStringLiteral("?"));
}
