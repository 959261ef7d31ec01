/*
 * Edits a gradient that the engine data stores as a dictionary. Updating turns the dictionary into
 * a spread for the editor view, and reading the settings writes the view's spread back. The check
 * box changes the spread inside the view through a connection that connectControls makes, so both
 * widgets must exist before it is called.
 */
#include "PseudoColorInterface.h"

#include <QCheckBox>
#include <QVBoxLayout>
#include <QWidget>

#include "AlturaParameters.h"
#include "engine/core/ActionData.h"
#include "engine/modules/HVColorSpreadView.h"
#include "engine/modules/InterfaceNibs.h"
#include "engine/numerics/HVColorSpread.h"
#include "platform/ClassRegistry.h"

OV_REGISTER_CLASS(PseudoColorInterface, Interface)

using altura::pseudocolor::paletteKey;

// The connections are tied to the widgets, not to this panel, and their lambda holds this; cutting
// them here keeps a surviving widget from calling a destroyed panel.
PseudoColorInterface::~PseudoColorInterface() {
  for (const QMetaObject::Connection& c : observers_) QObject::disconnect(c);
}

// A new spread's dictionary; the operation may define a mask.
void PseudoColorInterface::modifyDataToReflectDefaults(EngineData& data) const {
  Interface::modifyDataToReflectDefaults(data);
  data.setObject(HVColorSpread().parameterDictionary(), paletteKey);
  // Engine data of another type has no such flag to set here and is left alone.
  if (auto* action = dynamic_cast<ActionData*>(&data)) action->setCanDefineMask(true);
}

void PseudoColorInterface::updateToReflectEngineData(const EngineData& data) {
  if (!spreadView) return;
  auto spread = HVColorSpread::colorSpreadFromParameterDictionary(data.objectForKey(paletteKey));
  spreadView->setColorSpread(spread);
  if (interpolate && spread) {
    // Without the blocker, setChecked() would emit toggled and send the flag back into the spread
    // just loaded.
    const QSignalBlocker quiet(interpolate);
    interpolate->setChecked(spread->interpolate());
  }
}

// The switch acts on the editor's spread, so the stored flag is the spread's.
void PseudoColorInterface::modifyDataToReflectSettings(EngineData& data) {
  // With no view the stored palette stays as it was.
  if (spreadView) data.setObject(spreadView->colorSpread()->parameterDictionary(), paletteKey);
}

void PseudoColorInterface::connectControls() {
  observers_.push_back(QObject::connect(interpolate, &QCheckBox::toggled, spreadView, [this] {
    if (spreadView && interpolate) spreadView->setInterpolationFrom(interpolate);
  }));
}

namespace {

// The owner must be a PseudoColorInterface, since the cast is unchecked. The widgets belong to the
// window through their Qt parents; the panel's QPointers own nothing and become null when the
// widgets go.
QWidget* buildPseudoColorNib(Interface& owner) {
  auto& panel = static_cast<PseudoColorInterface&>(owner);
  auto* window = new QWidget;
  window->setWindowTitle(QStringLiteral("Pseudo Color"));
  auto* inspector = new QWidget(window);
  auto* column = new QVBoxLayout(inspector);
  panel.spreadView = new HVColorSpreadView(inspector);
  panel.spreadView->setObjectName(QStringLiteral("spreadView"));
  panel.spreadView->setMinimumWidth(280);
  panel.interpolate = new QCheckBox(QStringLiteral("Interpolate"), inspector);
  panel.interpolate->setObjectName(QStringLiteral("interpolate"));
  column->addWidget(panel.spreadView);
  column->addWidget(panel.interpolate);
  column->addStretch(1);
  auto* layout = new QVBoxLayout(window);
  layout->addWidget(inspector);
  panel.setInspectorView(inspector);
  panel.connectControls();
  return window;
}

}  // namespace

OV_REGISTER_NIB("PseudoColor.nib", buildPseudoColorNib)
