/*
 * Drives the filtration panel: it loads a picture per slider, tints each slider from its picture
 * and then leaves the values to the base class. Pictures and rows are matched by index alone, so
 * the list of names must follow the order of the panel's rows.
 */
#include "ColorEnlargerInterface.h"

#include "CorrectionParameters.h"
#include "platform/Bundle.h"
#include "platform/ClassRegistry.h"

#include <QPalette>
#include <QSlider>

OV_REGISTER_CLASS(ColorEnlargerInterface, Interface)

ColorEnlargerInterface::ColorEnlargerInterface() : SliderFieldInterface(colorenlarger::parameters()) {}

void ColorEnlargerInterface::textDidChange(int) {
  for (int row = 0; row < int(sliderMatrix.size()); ++row) copyFieldToSlider(row);
}

const std::array<QImage, 4>& ColorEnlargerInterface::sliderImage() const {
  // Kept for the life of the program; the panel's class lives in one module.
  static const std::array<QImage, 4> images = [this] {
    // Runs once, on the first call. The captured panel serves only to find the bundle, so the
    // images do not depend on it afterwards.
    std::array<QImage, 4> loaded;
    const Bundle& bundle = Bundle::bundleForClass(*this);
    const char* names[4] = {"Magenta", "Yellow", "Cyan", "Luminosity"};
    for (size_t i = 0; i < 4; ++i)
      if (auto path = bundle.pathForResource(names[i], "tiff")) loaded[i] = imageWithContentsOfFile(*path);
    return loaded;
  }();
  return images;
}

void ColorEnlargerInterface::updateToReflectEngineData(const EngineData& data) {
  if (!hasControls()) return;
  const auto& images = sliderImage();
  // Bounded by both sizes, so a row without a picture or a picture without a row does no harm.
  for (size_t row = 0; row < sliderMatrix.size() && row < images.size(); ++row) {
    if (images[row].isNull()) continue;
    // The filled groove shows the filtration's colour, taken from its picture.
    QSlider* slider = sliderMatrix[row];
    QPalette palette = slider->palette();
    // The middle pixel stands for the whole picture; the null check above ensures that there is
    // one.
    palette.setColor(QPalette::Highlight, images[row].pixelColor(images[row].width() / 2, images[row].height() / 2));
    slider->setPalette(palette);
  }
  SliderFieldInterface::updateToReflectEngineData(data);
}

std::optional<std::string> ColorEnlargerInterface::previewIconPathForEngineData(const EngineData* data) const {
  // The base rule wins; the result is empty only when the module's picture is missing too.
  if (auto path = Interface::previewIconPathForEngineData(data)) return path;
  return Bundle::bundleForClass(*this).pathForResource("BrightnessPreview", "tiff");
}
