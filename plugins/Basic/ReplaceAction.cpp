/*
 * Compares each pixel with the source colour in hue, saturation and brightness and overwrites it
 * according to the result. Creation turns the data into integer tolerances and ready pixels of
 * both kinds; preLaunchMainThread then measures the source colour, which has to happen before the
 * pixel methods run.
 */
#include "ReplaceAction.h"

#include <cstdlib>

#include "BasicParameters.h"
#include "engine/core/ActionData.h"
#include "platform/ClassRegistry.h"
#include "raster/PixelColor.h"

OV_REGISTER_CLASS(ReplaceAction, Action)

void ReplaceAction::initWithEngineData(const std::shared_ptr<ActionData>& data) {
  Action::initWithEngineData(data);
  wantsRow = true;
  // Without data the tolerances stay 0 and replaceOthers stays false.
  if (!data) return;
  replaceOthers = data->boolForKey(replace::replaceOthersKey);
  // The fraction covers the whole hue circle and is halved for each side: 0.1 gives 180, or 18
  // degrees either way, and 1 gives 1800, which takes in every hue.
  toleranceHue = int(3600 * data->doubleForKey(replace::hueToleranceKey) / 2);
  // Not halved, unlike the hue: 0.1 gives int(25.5), so 25 levels up and 25 down.
  toleranceSaturation = int(255 * data->doubleForKey(replace::saturationToleranceKey));
  toleranceBrightness = int(255 * data->doubleForKey(replace::brightnessToleranceKey));
  const Color others = data->colorForKey(replace::othersColorKey).value_or(replace::defaultOthersColor());
  const Color destination = data->colorForKey(replace::destinationColorKey).value_or(replace::defaultDestinationColor());
  const Color source = data->colorForKey(replace::sourceColorKey).value_or(replace::defaultSourceColor());
  HVRGBAPixelFromColor(others, &otherRGBA);
  HVRGBAPixelFromColor(destination, &destinationRGBA);
  HVRGBAPixelFromColor(source, &sourceRGBA);
  HVCMYKAPixelFromColor(others, &otherCMYKA);
  HVCMYKAPixelFromColor(destination, &destinationCMYKA);
  HVCMYKAPixelFromColor(source, &sourceCMYKA);
}

void ReplaceAction::preLaunchMainThread() {
  Action::preLaunchMainThread();
  // The same measuring functions must serve the source colour and the pixels in matches, or the
  // differences would mix two scales.
  if (source && source->isCMYKA()) {
    sourceHue = HVCMYKAPixelHue(&sourceCMYKA);
    sourceSaturation = HVCMYKAPixelSaturation(&sourceCMYKA);
    sourceBrightness = HVCMYKAPixelBrightness(&sourceCMYKA);
  } else {
    sourceHue = HVRGBAPixelHue(&sourceRGBA);
    sourceSaturation = HVRGBAPixelSaturation(&sourceRGBA);
    sourceBrightness = HVRGBAPixelBrightness(&sourceRGBA);
  }
}

bool ReplaceAction::matches(const RGBAPixel& p) const {
  // Cheapest measure first: most pixels fail on brightness.
  if (std::abs(HVRGBAPixelBrightness(&p) - sourceBrightness) > toleranceBrightness) return false;
  if (std::abs(HVRGBAPixelSaturation(&p) - sourceSaturation) > toleranceSaturation) return false;
  return hueMatches(HVRGBAPixelHue(&p));
}

bool ReplaceAction::matches(const CMYKAPixel& p) const {
  if (std::abs(HVCMYKAPixelBrightness(&p) - sourceBrightness) > toleranceBrightness) return false;
  if (std::abs(HVCMYKAPixelSaturation(&p) - sourceSaturation) > toleranceSaturation) return false;
  return hueMatches(HVCMYKAPixelHue(&p));
}

bool ReplaceAction::hueMatches(int hue) const {
  // 0 and 3600 are the same hue.
  const int d = std::abs(hue - sourceHue);
  // The second test goes the other way round the circle: hues 3550 and 50 differ by 3500, but 3600
  // - 3500 is 100, so a tolerance of 100 accepts them.
  return d <= toleranceHue || 3600 - d <= toleranceHue;
}

// Works in place: each pixel is judged by its own old value, then replaced whole, alpha included.
// A pixel that fails without replaceOthers is left untouched.
void ReplaceAction::getRGBAPixel(RGBAPixel* pixels, int, int, int count) {
  for (int i = 0; i < count; ++i) {
    if (matches(pixels[i]))
      pixels[i] = destinationRGBA;
    else if (replaceOthers)
      pixels[i] = otherRGBA;
  }
}

void ReplaceAction::getCMYKAPixel(CMYKAPixel* pixels, int, int, int count) {
  for (int i = 0; i < count; ++i) {
    if (matches(pixels[i]))
      pixels[i] = destinationCMYKA;
    else if (replaceOthers)
      pixels[i] = otherCMYKA;
  }
}
