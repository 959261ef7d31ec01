#pragma once
// Colour replacement: pixels whose brightness, saturation and hue lie
// within the tolerances of the source colour's become the destination
// colour; the others become the others colour when asked, else stay.
#include "engine/core/Action.h"

class ReplaceAction : public Action {
 public:
  bool rowsAreIndependent() const override { return true; }
  void initWithEngineData(const std::shared_ptr<ActionData>& data) override;
  // Measures the source colour in the pixel kind the run will see.
  void preLaunchMainThread() override;
  void getRGBAPixel(RGBAPixel* pixels, int x, int y, int count) override;
  void getCMYKAPixel(CMYKAPixel* pixels, int x, int y, int count) override;

  RGBAPixel destinationRGBA{}, otherRGBA{}, sourceRGBA{};
  CMYKAPixel destinationCMYKA{}, otherCMYKA{}, sourceCMYKA{};
  // Hue in tenths of a degree (0..3600), saturation and brightness 0..255.
  int sourceHue = 0, sourceSaturation = 0, sourceBrightness = 0;
  int toleranceHue = 0, toleranceSaturation = 0, toleranceBrightness = 0;
  bool replaceOthers = false;

 private:
  bool matches(const RGBAPixel& p) const;
  bool matches(const CMYKAPixel& p) const;
  bool hueMatches(int hue) const;
};
