/*
 * Carries the palette and the accuracy between the panel and the engine data. Defaults, display
 * and storing each run the base class first, then the palette, then this panel's own parameter.
 * The builder at the end creates the controls these methods work on and stores the accuracy group
 * in the panel.
 */
#include "DistanceGradientInterface.h"

#include <QGridLayout>
#include <QVBoxLayout>

#include "TextureParameters.h"
#include "engine/core/EngineData.h"
#include "platform/ClassRegistry.h"

OV_REGISTER_CLASS(DistanceGradientInterface, Interface)

void DistanceGradientInterface::modifyDataToReflectDefaults(EngineData& data) const {
  PaletteInterface::modifyDataToReflectDefaults(data);
  writeDefaultPalette(data);
  distancegradient::parameters().writeDefaults(data);
}

void DistanceGradientInterface::updateToReflectEngineData(const EngineData& data) {
  PaletteInterface::updateToReflectEngineData(data);
  showPalette(data);
  selectTag(accuracy, data.intForKey(texture::accuracyKey));
}

void DistanceGradientInterface::modifyDataToReflectSettings(EngineData& data) {
  PaletteInterface::modifyDataToReflectSettings(data);
  storePalette(data);
  // The group is null until the window is built and again once its buttons' group is deleted; the
  // stored accuracy is then left as it was.
  if (accuracy) data.setInt(selectedTag(accuracy), texture::accuracyKey);
}

namespace {

// The owner must be a DistanceGradientInterface, since the cast is unchecked.
QWidget* buildDistanceGradientNib(Interface& owner) {
  auto& panel = static_cast<DistanceGradientInterface&>(owner);
  auto* window = new QWidget;
  window->setWindowTitle(QStringLiteral("Distance Gradient"));
  auto* inspector = new QWidget(window);
  auto* grid = new QGridLayout(inspector);
  panel.addPaletteControls(inspector, grid);
  // The group has to be kept in the panel, because showing and storing the accuracy both go
  // through this pointer.
  panel.accuracy = addMatrix(
      inspector, grid, 2, QStringLiteral("Accuracy:"),
      {QStringLiteral("4 moves"), QStringLiteral("8 moves"), QStringLiteral("16 moves"), QStringLiteral("32 moves")},
      QStringLiteral("accuracy"), 2);
  grid->setColumnStretch(3, 1);
  auto* layout = new QVBoxLayout(window);
  layout->addWidget(inspector);
  panel.setInspectorView(inspector);
  return window;
}

}  // namespace

OV_REGISTER_NIB("DistanceGradient.nib", buildDistanceGradientNib)
