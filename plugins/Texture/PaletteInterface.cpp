/*
 * Moves a palette between the engine data and the gradient editor: showPalette() turns the stored
 * dictionary into a spread for the editor, storePalette() writes the editor's spread back. Until
 * addPaletteControls() has made the editor, both leave everything as it is.
 */
#include "PaletteInterface.h"

#include <QGridLayout>

#include "TextureParameters.h"
#include "engine/core/EngineData.h"
#include "platform/PropertyList.h"

PaletteInterface::~PaletteInterface() {
  // The slots capture this, and the widgets may outlive the panel, so the connections are cut by
  // hand.
  for (const QMetaObject::Connection& c : observers_) QObject::disconnect(c);
}

void PaletteInterface::writeDefaultPalette(EngineData& data) {
  data.setObject(HVColorSpread().parameterDictionary(), texture::paletteKey);
}

void PaletteInterface::showPalette(const EngineData& data) {
  if (!spreadView) return;
  auto spread = HVColorSpread::colorSpreadFromParameterDictionary(data.objectForKey(texture::paletteKey));
  spreadView->setColorSpread(spread);
  if (interpolate) {
    // Without the blocker, toggled would send the value just shown back into the editor.
    const QSignalBlocker quiet(interpolate);
    interpolate->setChecked(spread->interpolate());
  }
}

void PaletteInterface::storePalette(EngineData& data) const {
  if (!spreadView) return;
  data.setObject(spreadView->colorSpread()->parameterDictionary(), texture::paletteKey);
}

void PaletteInterface::addPaletteControls(QWidget* parent, QGridLayout* grid) {
  spreadView = new HVColorSpreadView(parent);
  spreadView->setObjectName(QStringLiteral("spreadView"));
  spreadView->setMinimumWidth(260);
  interpolate = new QCheckBox(QStringLiteral("Interpolate"), parent);
  interpolate->setObjectName(QStringLiteral("interpolate"));
  grid->addWidget(spreadView, 0, 0, 1, 4);
  grid->addWidget(interpolate, 1, 0, 1, 4);
  observers_.push_back(QObject::connect(interpolate, &QCheckBox::toggled, spreadView, [this] {
    if (spreadView && interpolate) spreadView->setInterpolationFrom(interpolate);
  }));
}
