/*
 * Colours each pixel by its distance label in the mask. The launch step has the mask compute its
 * labels and fills the palette in the output's pixel format, so it must come before any row is
 * served. Serving then only reads both, through one template for the two formats.
 */
#include "DistanceGradientAction.h"

#include "TextureParameters.h"
#include "document/masks/Mask.h"
#include "engine/core/ActionData.h"
#include "platform/ClassRegistry.h"

OV_REGISTER_CLASS(DistanceGradientAction, Action)

void DistanceGradientAction::initWithEngineData(const std::shared_ptr<ActionData>& data) {
  Action::initWithEngineData(data);
  // Without data the accuracy stays 0 and the palette keeps its initial state.
  if (!data) return;
  accuracy = data->intForKey(texture::accuracyKey);
  palette.setSpreadDictionary(data->objectForKey(texture::paletteKey));
}

void DistanceGradientAction::preLaunchExecThread() {
  Action::preLaunchExecThread();
  if (mask) mask->createDistanceLabelsWithAccuracy(accuracy);
  palette.fill(texture::kDistanceEntries, isCMYKA());
}

template <class Pixel>
void DistanceGradientAction::serve(Pixel* pixels, int x, int y, int count) const {
  const Pixel* table = palette.table<Pixel>();
  // A 64-bit last makes the product with a label below 64-bit too, so it cannot overflow an int.
  const int64_t last = palette.size() - 1;
  // Without a mask, or with no label above 0, every pixel takes entry 0.
  const int64_t d = mask ? mask->distanceLabelMaximum() : 0;
  int labels[256];
  for (int done = 0; done < count;) {
    const int n = count - done < 256 ? count - done : 256;
    if (d > 0) mask->getDistanceLabels(labels, x + done, y, n);
    for (int i = 0; i < n; ++i) {
      // Label 0 maps to entry 0 and the maximum to the last: with d = 50 and last = 1000, label 25
      // takes entry 500.
      const int64_t e = d > 0 ? int64_t(labels[i]) * last / d : 0;
      pixels[done + i] = table[e < 0 ? 0 : e > last ? last : e];
    }
    done += n;
  }
}

void DistanceGradientAction::getRGBAPixel(RGBAPixel* pixels, int x, int y, int count) { serve(pixels, x, y, count); }
void DistanceGradientAction::getCMYKAPixel(CMYKAPixel* pixels, int x, int y, int count) { serve(pixels, x, y, count); }
