/*
 * Shows a resolution field and, beside it, the percentage by which the current layer would grow or
 * shrink in the document. The percentage is derived and is not stored; textDidChange recomputes it
 * after an edit, a change of layer, a context switch or a load from the data.
 */
#include "SetDpiInterface.h"

#include "PanelText.h"
#include "ResampleParameters.h"
#include "document/layers/Layer.h"
#include "engine/core/EngineData.h"
#include "engine/core/LayerModifierEngine.h"
#include "platform/ClassRegistry.h"
#include "platform/NotificationCenter.h"

#include <QFormLayout>
#include <QVBoxLayout>

#include <algorithm>

OV_REGISTER_CLASS(SetDpiInterface, Interface)

using namespace resample;

namespace {
double currentDpi() {
  auto layer = LayerModifierEngine::activeLayer();
  // Without a layer, 72 dpi serves both as the default resolution and as the base of the
  // percentage.
  return layer ? layer->dpi() : 72.0;
}
}  // namespace

SetDpiInterface::~SetDpiInterface() {
  for (const QMetaObject::Connection& c : observers_) QObject::disconnect(c);
  // The notification block captures this panel, so it has to be removed before the panel goes.
  NotificationCenter::defaultCenter().removeObserver(this);
}

void SetDpiInterface::connectControls() {
  if (!dpiField || !scaleField) return;
  observers_.push_back(QObject::connect(dpiField, &QLineEdit::textChanged, dpiField, [this] { textDidChange(); }));
  // A newly selected layer changes the percentage though the typed resolution stays the same.
  NotificationCenter::defaultCenter().addObserver(this, "LayerSelect", nullptr,
                                                  [this](const Notification&) { textDidChange(); });
}

void SetDpiInterface::modifyDataToReflectDefaults(EngineData& data) const {
  Interface::modifyDataToReflectDefaults(data);
  data.setObject(PlistValue(setdpi::engineName), engineKey);
  data.setDouble(currentDpi(), dpiKey);
}

void SetDpiInterface::modifyDataToReflectSettings(EngineData& data) {
  if (!dpiField) return;
  data.setObject(PlistValue(setdpi::engineName), engineKey);
  // Entries below 1 are stored as 1, so the engine gets a positive resolution from this panel.
  data.setDouble(std::max(1.0, doubleOf(dpiField)), dpiKey);
}

void SetDpiInterface::updateToReflectEngineData(const EngineData& data) {
  if (!dpiField) return;
  dpiField->setText(formatted("%.1f", data.doubleForKey(dpiKey)));
  // Called directly because setText sends no textChanged when the text is the same, yet the
  // layer's resolution may differ by now.
  textDidChange();
}

void SetDpiInterface::contextSwitch() {
  Interface::contextSwitch();
  textDidChange();
}

void SetDpiInterface::textDidChange() {
  if (!dpiField || !scaleField) return;
  const double v = std::max(1.0, doubleOf(dpiField));
  // A layer at 300 dpi set to 150 shows 200.0%; the lower limit of 1 keeps the divisor from being
  // zero.
  scaleField->setText(formatted("%.1f%%", 100 * currentDpi() / v));
}

namespace {

QWidget* buildSetDpiNib(Interface& owner) {
  auto& panel = static_cast<SetDpiInterface&>(owner);
  auto* window = new QWidget;
  window->setWindowTitle(QStringLiteral("Resolution"));
  auto* inspector = new QWidget(window);
  auto* form = new QFormLayout(inspector);
  panel.dpiField = decimalField(inspector, "dpiField", 100000.0);
  panel.scaleField = new QLabel(inspector);
  panel.scaleField->setObjectName(QStringLiteral("scaleField"));
  panel.scaleField->setMinimumWidth(90);
  form->addRow(QStringLiteral("Resolution (dpi):"), panel.dpiField);
  form->addRow(QStringLiteral("Size in document:"), panel.scaleField);
  auto* layout = new QVBoxLayout(window);
  layout->addWidget(inspector);
  panel.setInspectorView(inspector);
  panel.setInitialFirstResponder(panel.dpiField);
  panel.connectControls();
  return window;
}

}  // namespace

OV_REGISTER_NIB("SetDpi.nib", buildSetDpiNib)
