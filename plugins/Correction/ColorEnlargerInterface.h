#pragma once
// The panel of the colour filtrations: magenta, yellow, cyan and
// luminosity, each slider showing its colour.
#include "SliderFieldInterface.h"

#include <QImage>

#include <array>

class ColorEnlargerInterface : public SliderFieldInterface {
 public:
  ColorEnlargerInterface();
  // Every row's slider follows its field.
  void textDidChange(int row) override;
  void updateToReflectEngineData(const EngineData& data) override;
  // The base rule, else the module's "BrightnessPreview" picture.
  std::optional<std::string> previewIconPathForEngineData(const EngineData* data) const override;

  // The sliders' images, rows 0 to 3, loaded once from the module ("Magenta",
  // "Yellow", "Cyan", "Luminosity"); null where a picture is missing.
  const std::array<QImage, 4>& sliderImage() const;
};
