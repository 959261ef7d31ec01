/*
 * Wraps the format chooser in a panel and passes the engine data through to it in both directions.
 * The nib builder creates the chooser and sets controller; until then, and after the widget is
 * destroyed, the QPointer is null and the data methods do only the base class's part.
 */
#include "DocFormatInterface.h"

#include <QComboBox>
#include <QVBoxLayout>
#include <QWidget>

#include "DocFormatParameters.h"
#include "app/io/OutputController.h"
#include "engine/core/EngineData.h"
#include "platform/ClassRegistry.h"

OV_REGISTER_CLASS(DocFormatInterface, Interface)

// New data names the engine already, so that an entry made from the
// defaults runs; without "Parameters" it clears the document's settings.
void DocFormatInterface::modifyDataToReflectDefaults(EngineData& data) const {
  Interface::modifyDataToReflectDefaults(data);
  // Set after the base defaults, so this engine name is the one that stays.
  data.setObject(PlistValue(docformat::engineName), engineKey);
}

void DocFormatInterface::updateToReflectEngineData(const EngineData& data) {
  Interface::updateToReflectEngineData(data);
  if (controller) controller->updateToReflectEngineData(&data);
}

void DocFormatInterface::modifyDataToReflectSettings(EngineData& data) {
  Interface::modifyDataToReflectSettings(data);
  if (controller) controller->modifyDataToReflectSettings(data);
}

namespace {

QWidget* buildDocFormatNib(Interface& owner) {
  auto& panel = static_cast<DocFormatInterface&>(owner);
  auto* window = new QWidget;
  window->setWindowTitle(QStringLiteral("Document Format"));
  auto* inspector = new QWidget(window);
  auto* column = new QVBoxLayout(inspector);
  // The inspector owns the controller through Qt's parent link; the panel only watches it.
  panel.controller = new OutputController(inspector);
  panel.controller->setObjectName(QStringLiteral("controller"));
  column->addWidget(panel.controller);
  column->addStretch(1);
  auto* layout = new QVBoxLayout(window);
  layout->addWidget(inspector);
  panel.setInspectorView(inspector);
  // Needs the controller built above, since the focus goes to its type control.
  panel.setInitialFirstResponder(panel.controller->saveType());
  return window;
}

}  // namespace

OV_REGISTER_NIB("DocFormat.nib", buildDocFormatNib)
