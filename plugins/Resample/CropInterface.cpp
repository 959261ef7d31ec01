/*
 * Shows the four margins, the background colour and the size that would remain, and moves the
 * first five to and from the engine data. The nib function creates the widgets, stores them in the
 * panel and only then connects them. From there on each edit, layer notification, context switch
 * or load of data ends in textDidChange, which recomputes the size from the fields and the active
 * layer.
 */
#include "CropInterface.h"

#include "PanelText.h"
#include "ResampleParameters.h"
#include "document/layers/Layer.h"
#include "engine/core/EngineData.h"
#include "engine/core/LayerModifierEngine.h"
#include "platform/ClassRegistry.h"
#include "platform/NotificationCenter.h"
#include "raster/OBitmap.h"
#include "ui/widgets/HVColorWell.h"

#include <QFormLayout>
#include <QVBoxLayout>

OV_REGISTER_CLASS(CropInterface, Interface)

using namespace resample::crop;

CropInterface::~CropInterface() {
  // The connections have the field as their context object, not the panel, so Qt would keep them
  // while the field lives and call into a destroyed panel. The notification observer captures the
  // panel too.
  for (const QMetaObject::Connection& c : observers_) QObject::disconnect(c);
  NotificationCenter::defaultCenter().removeObserver(this);
}

// The QPointers turn null when their widgets are deleted, so this test also covers a panel whose
// window has gone.
bool CropInterface::hasControls() const { return top && bottom && left && right && background && size; }

// Meant to run once, after all six widgets are set: an earlier call connects nothing, and a second
// one would double every connection.
void CropInterface::connectControls() {
  if (!hasControls()) return;
  for (QLineEdit* field : {top.data(), bottom.data(), left.data(), right.data()})
    observers_.push_back(QObject::connect(field, &QLineEdit::textChanged, field, [this] { textDidChange(); }));
  NotificationCenter::defaultCenter().addObserver(this, "LayerSelect", nullptr,
                                                  [this](const Notification&) { textDidChange(); });
}

void CropInterface::modifyDataToReflectDefaults(EngineData& data) const {
  Interface::modifyDataToReflectDefaults(data);
  data.setObject(PlistValue(engineName), engineKey);
  // Margins are stored as text with their unit, and zero on all sides leaves the bitmap's size
  // unchanged.
  for (const std::string* key : {&topKey, &bottomKey, &leftKey, &rightKey})
    data.setObject(PlistValue(std::string("0.0 points")), *key);
  data.setColor(Color::calibratedRGB(1, 1, 1, 0), backgroundKey);
}

void CropInterface::modifyDataToReflectSettings(EngineData& data) {
  if (!hasControls()) return;
  data.setObject(PlistValue(engineName), engineKey);
  data.setObject(PlistValue(resample::textOf(top)), topKey);
  data.setObject(PlistValue(resample::textOf(bottom)), bottomKey);
  data.setObject(PlistValue(resample::textOf(left)), leftKey);
  data.setObject(PlistValue(resample::textOf(right)), rightKey);
  data.setColor(background->color(), backgroundKey);
}

void CropInterface::updateToReflectEngineData(const EngineData& data) {
  if (!hasControls()) return;
  auto show = [&](QLineEdit* field, const std::string& key) {
    const PlistValue v = data.objectForKey(key);
    // A margin that is missing or not a string empties its field, so no text from the previous
    // data is left behind.
    field->setText(v.isString() ? QString::fromStdString(v.asString()) : QString());
  };
  show(top, topKey);
  show(bottom, bottomKey);
  show(left, leftKey);
  show(right, rightKey);
  background->setColor(data.colorForKey(backgroundKey));
  // Qt emits textChanged only when the text differs, so this call refreshes the size when the new
  // margins equal the old ones.
  textDidChange();
}

// The size depends on the active layer as well as on the fields, so it is recomputed even though
// no text was edited.
void CropInterface::contextSwitch() {
  Interface::contextSwitch();
  textDidChange();
}

void CropInterface::textDidChange() {
  if (!hasControls()) return;
  auto layer = LayerModifierEngine::activeLayer();
  auto bitmap = layer ? layer->bitmap() : nullptr;
  // Without a bitmap there is nothing to measure, and a blank field replaces the size of the
  // former layer.
  if (!bitmap) {
    size->setText(QString());
    return;
  }
  const double dpi = bitmap->dpi();
  // One side's remaining size, shown in the unit typed in its first field.
  auto remaining = [dpi](const QLineEdit* first, const QLineEdit* second, int pixels) {
    const HVMeasurementUnit a(resample::textOf(first)), b(resample::textOf(second));
    HVMeasurementUnit m(pixels - (a.valueInUnit(HVMeasurementUnit::pixel, dpi) +
                                  b.valueInUnit(HVMeasurementUnit::pixel, dpi)),
                        HVMeasurementUnit::pixel);
    m.roundToDigits();
    return QString::fromStdString(m.stringValueInUnit(a.measurementUnit(), dpi));
  };
  const QString height = remaining(top, bottom, bitmap->pixelsHigh());
  const QString width = remaining(left, right, bitmap->pixelsWide());
  size->setText(width + QStringLiteral(" x ") + height);
}

namespace {

QWidget* buildCropNib(Interface& owner) {
  auto& panel = static_cast<CropInterface&>(owner);
  auto* window = new QWidget;
  window->setWindowTitle(QStringLiteral("Crop"));
  auto* inspector = new QWidget(window);
  auto* form = new QFormLayout(inspector);
  panel.top = resample::numberField(inspector, "top", 120);
  panel.bottom = resample::numberField(inspector, "bottom", 120);
  panel.left = resample::numberField(inspector, "left", 120);
  panel.right = resample::numberField(inspector, "right", 120);
  // The same transparent white as in the defaults and in the engine's fallback.
  panel.background = new HVColorWell(inspector, Color::calibratedRGB(1, 1, 1, 0));
  panel.background->setObjectName(QStringLiteral("background"));
  panel.size = new QLabel(inspector);
  panel.size->setObjectName(QStringLiteral("size"));
  panel.size->setMinimumWidth(160);
  form->addRow(QStringLiteral("Top:"), panel.top);
  form->addRow(QStringLiteral("Bottom:"), panel.bottom);
  form->addRow(QStringLiteral("Left:"), panel.left);
  form->addRow(QStringLiteral("Right:"), panel.right);
  form->addRow(QStringLiteral("Background:"), panel.background);
  form->addRow(QStringLiteral("New size:"), panel.size);
  auto* layout = new QVBoxLayout(window);
  layout->addWidget(inspector);
  panel.setInspectorView(inspector);
  panel.setInitialFirstResponder(panel.top);
  // Comes last, since connectControls does nothing while a widget is unset.
  panel.connectControls();
  return window;
}

}  // namespace

OV_REGISTER_NIB("Crop.nib", buildCropNib)
