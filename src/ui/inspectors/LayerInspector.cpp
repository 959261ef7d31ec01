/*
 * Shows the data of the active view's layer and lets the user change its position, resolution and
 * fading. While the pane is shown, notifications lead to update, which refills the cells from the
 * layer's LayerInfo. Edits travel the other way: newPosition, newDpi and fade look the layer up
 * afresh, change it and tell the view. The flag filling_ separates the two directions, so that
 * filling the controls is not taken for input.
 */
#include "ui/inspectors/LayerInspector.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

#include <cmath>

#include "document/documents/Document.h"
#include "document/layers/Layer.h"
#include "document/layers/LayerEnvironment.h"
#include "document/objects/GroupRoot.h"
#include "engine/jobs/Scheduler.h"
#include "kit/HVMeasurementUnit.h"
#include "kit/HVQtControls.h"
#include "kit/HVTools.h"
#include "platform/Color.h"
#include "platform/NotificationCenter.h"
#include "ui/inspectors/InspectorSynchronizer.h"
#include "ui/inspectors/NestInspector.h"
#include "ui/window/DocView.h"

namespace {

QLabel* valueCell(QWidget* parent) {
  auto* cell = new QLabel(parent);
  cell->setAutoFillBackground(true);
  cell->setBackgroundRole(QPalette::Button);  // the fields read as information, not input
  cell->setMinimumWidth(90);
  cell->setTextInteractionFlags(Qt::TextSelectableByMouse);
  return cell;
}
}  // namespace

LayerInspector& LayerInspector::sharedInstance() {
  // Expert mode is read once, at the first call; the layout does not follow a later change.
  static LayerInspector* shared = new LayerInspector(LayerEnvironment::current().isExpertMode());  // lives as long as the process
  return *shared;
}

LayerInspector::LayerInspector(bool expert) {
  insBox_ = new QWidget;
  insBox_->setObjectName(QStringLiteral("LayerInspector"));
  auto* title = new QLabel(localizedUiText("LayerInsp"), insBox_);
  title->setAlignment(Qt::AlignCenter);

  topMatrix_ = new QWidget(insBox_);
  auto* top = new QGridLayout(topMatrix_);
  top->setContentsMargins(0, 0, 0, 0);
  pixels_ = valueCell(topMatrix_);
  memory_ = valueCell(topMatrix_);
  top->addWidget(new QLabel(localizedUiText("LayerPixels"), topMatrix_), 0, 0);
  top->addWidget(pixels_, 0, 1);
  top->addWidget(new QLabel(localizedUiText("LayerMemory"), topMatrix_), 1, 0);
  top->addWidget(memory_, 1, 1);
  top->setColumnStretch(1, 1);

  bottomGroup_ = new QGroupBox(insBox_);
  auto* bottom = new QGridLayout(bottomGroup_);
  bps_ = valueCell(bottomGroup_);
  spp_ = valueCell(bottomGroup_);
  cspace_ = valueCell(bottomGroup_);
  ordering_ = valueCell(bottomGroup_);
  compression_ = valueCell(bottomGroup_);
  dpi_ = new QLineEdit(bottomGroup_);
  dpi_->setObjectName(QStringLiteral("dpi"));
  struct Row { const char* key; QWidget* cell; };
  const Row rows[] = {{"LayerBps", bps_},           {"LayerSpp", spp_},
                      {"LayerSpace", cspace_},      {"LayerOrdering", ordering_},
                      {"LayerCompression", compression_}, {"LayerDpi", dpi_}};
  // Counted apart from i, so that a skipped entry leaves no gap: for novices the compression cell,
  // i = 4, lands in grid row 3.
  int row = 0;
  for (int i = 0; i < 6; ++i) {
    if (!expert && i == 3) {  // novices do not see the sample ordering
      ordering_->hide();
      continue;
    }
    bottom->addWidget(new QLabel(localizedUiText(rows[i].key), bottomGroup_), row, 0);
    bottom->addWidget(rows[i].cell, row, 1);
    ++row;
  }
  bottom->setColumnStretch(1, 1);

  faded_ = new QWidget(insBox_);
  auto* switchRow = new QHBoxLayout(faded_);
  switchRow->setContentsMargins(0, 0, 0, 0);
  fadeGroup_ = new QButtonGroup(this);
  const char* fadeKeys[3] = {"LayerNormal", "LayerFaded", "LayerAlphaMask"};
  for (int tag = 0; tag < 3; ++tag) {
    fadeCells_[tag] = new QRadioButton(localizedUiText(fadeKeys[tag]), faded_);
    // The button's id is its tag: 0 normal, 1 faded, 2 alpha mask. update and fade use the same
    // numbers as indices into fadeCells_.
    fadeGroup_->addButton(fadeCells_[tag], tag);
    switchRow->addWidget(fadeCells_[tag]);
    // A click on the faded cell fades further even when it is already on.
    connect(fadeCells_[tag], &QRadioButton::clicked, this, [this] {
      if (!filling_) fade();
    });
  }
  switchRow->addStretch(1);

  auto* layout = new QVBoxLayout(insBox_);
  layout->setContentsMargins(4, 4, 4, 4);
  layout->addWidget(title);
  layout->addWidget(positionBox());
  layout->addWidget(topMatrix_);
  layout->addWidget(bottomGroup_);
  if (expert) layout->addWidget(faded_);
  else faded_->hide();
  layout->addStretch(1);
  insBox_->resize(260, 420);

  // The x and y fields move the layer; width and height go to the base.
  for (int tag = 0; tag < 2; ++tag) {
    // Drops whatever connection this signal already had to the pane, so that an edit of x or y
    // runs newPosition alone.
    disconnect(field(tag), &QLineEdit::editingFinished, this, nullptr);
    connect(field(tag), &QLineEdit::editingFinished, this, [this, tag] {
      // A line edit can also finish editing by merely losing the focus, hence the wasTyped test.
      if (!filling_ && wasTyped(*field(tag))) newPosition();
    });
  }
  connect(dpi_, &QLineEdit::editingFinished, this, [this] {
    if (!filling_ && wasTyped(*dpi_)) newDpi();
  });
  clearPane();
}

// Returns a key for localizedUiText, not text to display. A name not listed here gives "Confused".
const char* LayerInspector::colorSpaceKey(const std::string& name) {
  if (name == NSDeviceCMYKColorSpace) return "CMYK";
  if (name == NSDeviceWhiteColorSpace || name == NSCalibratedWhiteColorSpace || name == NSCalibratedBlackColorSpace ||
      name == NSDeviceBlackColorSpace)
    return "B/W";
  if (name == NSDeviceRGBColorSpace || name == NSCalibratedRGBColorSpace) return "RGB";
  if (name == "NSNamedColorSpace") return "Named";
  return "Confused";
}

const char* LayerInspector::compressionKey(int code) {
  switch (code) {
    case 1: return "CompNone";
    // Some codes share a key: 3 and 4 both read as fax, 6 and 32865 both as JPEG.
    case 3: case 4: return "CompFax";
    case 5: return "CompLZW";
    case 6: case 32865: return "CompJPEG";
    case 32766: return "CompNEXT";
    case 32773: return "CompPB";
    default: return "Confused";
  }
}

void LayerInspector::registerWithInspector(InspectorSynchronizer* inspector) {
  inspector->addInspector(insBox_, localizedUiText("LayerInsp"), this);
}

void LayerInspector::activate() {
  auto& center = NotificationCenter::defaultCenter();
  // A null sender accepts these from any object; update looks up the active view itself.
  for (const char* name : {"FullInspectorUpdate", "DidChange", "ContextSwitch", "LayerSelect", "LayerPlus", "LayerMinus"})
    center.addObserver(this, name, nullptr, [this](const Notification&) { update(); });
  center.addObserver(this, "DocumentBusy", nullptr, [this](const Notification& n) {
    DocView* view = activeView();
    // Only the active view's document counts, so work in another document does not disable this
    // pane.
    if (view && n.object == view->document()) autoenablePane(false);
  });
  center.addObserver(this, "DocumentIdle", nullptr, [this](const Notification& n) {
    DocView* view = activeView();
    if (view && n.object == view->document()) autoenablePane(true);
  });
  update();
}

void LayerInspector::deactivate() {
  // The base keeps its own angle observer for the life of the pane.
  auto& center = NotificationCenter::defaultCenter();
  // This list has to name everything activate observes; a name left out would keep refreshing a
  // pane that is no longer shown.
  for (const char* name : {"FullInspectorUpdate", "DidChange", "ContextSwitch", "LayerSelect", "LayerPlus", "LayerMinus",
                           "DocumentBusy", "DocumentIdle"})
    center.removeObserver(this, name, nullptr);
}

std::shared_ptr<Layer> LayerInspector::mainLayer() const {
  DocView* view = activeView();
  return view ? view->toProcessLayer() : nullptr;
}

GroupObjectList LayerInspector::selectedTrueObjects() const {
  // The selection is at most one object, the layer the active view works on, and is empty without
  // a view or layer.
  if (auto layer = mainLayer()) return {layer};
  return {};
}

bool LayerInspector::enableFlag() const {
  DocView* view = activeView();
  return view && view->isIdle();
}

bool LayerInspector::isDocumentBusy() const {
  DocView* view = activeView();
  return view && view->document() && Scheduler::sharedInstance().isOwnerBusy(view->document());
}

void LayerInspector::update() {
  // Keeps the edit handlers quiet while the controls are filled. Both ways out of this method must
  // reset it, or later typing and clicks would be ignored.
  filling_ = true;
  GroupObjectInspector::update();
  autoenablePane(enableFlag());
  const std::shared_ptr<Layer> layer = mainLayer();
  if (!layer) {
    clearPane();
    filling_ = false;
    return;
  }
  faded_->setEnabled(true);
  const LayerInfo info = layer->layerInfo();
  spp_->setText(QString::number(info.samplesPerPixel));
  bps_->setText(QString::number(info.bitsPerSample));
  // Rounds to the nearest whole number for display, so 71.6 shows as 72; the layer keeps its exact
  // value.
  dpi_->setText(QString::number(static_cast<int>(info.dpi + 0.5)));
  // Planar data holds one plane per sample: 1,000,000 bytes per plane with 3 samples gives
  // 3,000,000, while meshed data counts its single plane once. The product is formed in 64 bits
  // and capped before it is narrowed to 32.
  const uint64_t bytes = uint64_t(info.bytesPerPlane) * (info.isPlanar ? info.samplesPerPixel : 1);
  memory_->setText(QString::fromStdString(formattedBytesSize(static_cast<uint32_t>(std::min<uint64_t>(bytes, UINT32_MAX)))));
  pixels_->setText(QString::asprintf("%dx%d", info.pixelsWide, info.pixelsHigh));
  // Without an alpha channel there is nothing to use as a mask.
  fadeCells_[2]->setEnabled(info.hasAlpha);
  // Fading takes precedence if a layer reports both states.
  const int tag = info.fade ? 1 : info.alphaMask ? 2 : 0;
  // The buttons are exclusive, so checking one clears the others; setChecked emits no clicked
  // signal and thus does not call fade.
  fadeCells_[tag]->setChecked(true);
  QString space = localizedUiText(colorSpaceKey(info.colorSpaceName));
  if (info.hasAlpha) space += QStringLiteral("-A");
  cspace_->setText(space);
  ordering_->setText(localizedUiText(info.isPlanar ? "Planar" : "Meshed"));
  compression_->setText(localizedUiText(compressionKey(info.compression)));
  filling_ = false;
}

// Also the state the constructor leaves behind, so the cells show question marks until the first
// update finds a layer.
void LayerInspector::clearPane() {
  clear();
  faded_->setEnabled(false);
  for (QLabel* cell : {pixels_, memory_, bps_, spp_, cspace_, ordering_, compression_}) cell->setText(QStringLiteral("?"));
  dpi_->setText(QStringLiteral("?"));
}

void LayerInspector::autoenablePane(bool enabled) {
  autoenable(enabled);
  faded_->setEnabled(enabled);
  topMatrix_->setEnabled(enabled);
  bottomGroup_->setEnabled(enabled);
}

void LayerInspector::newPosition() {
  DocView* view = activeView();
  const std::shared_ptr<Layer> layer = mainLayer();
  if (!view || !layer) {
    update();
    return;
  }
  const QPointF point(pointsValueFromOutlet(HVQtField(*field(0)), 72.0),
                      pointsValueFromOutlet(HVQtField(*field(1)), 72.0));
  // The view is told before the layer is touched and again once the layer and its group are
  // settled; keep the change between the two calls.
  view->notifyMayChange();
  // The fields stand for the centre when the pane displays the anchor, else for the lower left
  // corner, and are applied accordingly.
  if (displaysAnchor()) layer->setCenterPoint(point);
  else layer->setLowerLeftPoint(point);
  // A layer inside a group has moved relative to it, so the group is recalculated before the view
  // hears of the rearrangement.
  if (GroupRoot* group = layer->supergroup()) group->recalc();
  view->notifyDidRearrange();
}

void LayerInspector::newDpi() {
  DocView* view = activeView();
  const std::shared_ptr<Layer> layer = mainLayer();
  autoenablePane(enableFlag());
  if (!view || !layer) return;
  bool ok = false;
  const double dpi = dpi_->text().toDouble(&ok);
  if (!ok || !(dpi > 0) || !std::isfinite(dpi)) {  // nothing sensible typed: show the layer's own again
    update();
    return;
  }
  view->notifyMayChange();
  layer->setDpi(dpi);
  if (GroupRoot* group = layer->supergroup()) group->recalc();
  view->notifyDidRearrange();
}

void LayerInspector::fade() {
  DocView* view = activeView();
  const std::shared_ptr<Layer> layer = mainLayer();
  autoenablePane(enableFlag());
  if (!view || !layer) return;
  // The clicked button is already checked at this point. Each click on the faded cell adds a step,
  // while either of the others resets the fading.
  if (fadeCells_[1]->isChecked()) layer->incFade();
  else layer->resetFade();
  // Set on each click, so choosing normal or faded also switches the mask off.
  layer->setAlphaMask(fadeCells_[2]->isChecked());
  view->displayAll();
}
