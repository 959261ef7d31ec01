/*
 * Shows and stores the single value of the resample modifier, its resolution. Defaults come from
 * the active layer, the field's text goes into the engine data, and stored data is written back to
 * the field. The accessors do nothing while the field is missing.
 */
#include "ResampleInterface.h"

#include "PanelText.h"
#include "ResampleParameters.h"
#include "document/layers/Layer.h"
#include "engine/core/EngineData.h"
#include "engine/core/LayerModifierEngine.h"
#include "platform/ClassRegistry.h"

#include <QFormLayout>
#include <QVBoxLayout>

#include <algorithm>

OV_REGISTER_CLASS(ResampleInterface, Interface)

using namespace resample;

void ResampleInterface::modifyDataToReflectDefaults(EngineData& data) const {
  Interface::modifyDataToReflectDefaults(data);
  data.setObject(PlistValue(resampling::engineName), engineKey);
  auto layer = LayerModifierEngine::activeLayer();
  data.setDouble(layer ? layer->dpi() : 72.0, dpiKey);
}

void ResampleInterface::modifyDataToReflectSettings(EngineData& data) {
  if (!dpiField) return;
  data.setObject(PlistValue(resampling::engineName), engineKey);
  // Keeps the stored value at 1 or more, because ResampleEngine refuses 0 and below.
  data.setDouble(std::max(1.0, doubleOf(dpiField)), dpiKey);
}

void ResampleInterface::updateToReflectEngineData(const EngineData& data) {
  // One decimal is all the field keeps: a stored 299.96 shows as 300.0 and is saved as 300.
  if (dpiField) dpiField->setText(formatted("%.1f", data.doubleForKey(dpiKey)));
}

namespace {

// The owner must be a ResampleInterface; the cast doesn't check it.
QWidget* buildResampleNib(Interface& owner) {
  auto& panel = static_cast<ResampleInterface&>(owner);
  auto* window = new QWidget;
  window->setWindowTitle(QStringLiteral("Resample"));
  auto* inspector = new QWidget(window);
  auto* form = new QFormLayout(inspector);
  panel.dpiField = decimalField(inspector, "dpiField", 100000.0);
  form->addRow(QStringLiteral("Resolution (dpi):"), panel.dpiField);
  auto* layout = new QVBoxLayout(window);
  layout->addWidget(inspector);
  panel.setInspectorView(inspector);
  panel.setInitialFirstResponder(panel.dpiField);
  return window;
}

}  // namespace

OV_REGISTER_NIB("Resample.nib", buildResampleNib)
