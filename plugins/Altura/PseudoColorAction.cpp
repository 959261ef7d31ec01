/*
 * Recolours pixels by table lookup. preLaunchExecThread fills the palette that matches the
 * source's colour kind, and the pixel methods then reduce each pixel to an index into it, reading
 * and overwriting the same buffer.
 */
#include "PseudoColorAction.h"

#include "AlturaParameters.h"
#include "engine/core/ActionData.h"
#include "engine/numerics/HVColorSpread.h"
#include "engine/numerics/HVConstantSpline.h"
#include "kit/HVMaths.h"
#include "platform/ClassRegistry.h"

#include <algorithm>

OV_REGISTER_CLASS(PseudoColorAction, Action)

void PseudoColorAction::initWithEngineData(const std::shared_ptr<ActionData>& data) {
  Action::initWithEngineData(data);
  spread = HVColorSpread::colorSpreadFromParameterDictionary(data ? data->objectForKey(altura::pseudocolor::paletteKey)
                                                                  : PlistValue());
  // Unreadable or missing palette data gives a default spread, so later code can use the pointer
  // unchecked.
  if (!spread) spread = std::make_shared<HVColorSpread>();
  wantsRow = true;
}

void PseudoColorAction::preLaunchExecThread() {
  Action::preLaunchExecThread();
  const bool ink = source && source->isCMYKA();
  auto spline = ink ? spread->cmykaSpline() : spread->rgbaSpline();
  const int n = ink ? 5 : 4;
  for (int i = 0; i < kEntries; ++i) {
    // v[0] is the position, from 0 to 1 in 1785 steps, and the colour components are read from
    // v[1] onwards.
    double v[6] = {i / 1785.0, 0, 0, 0, 0, 0};
    if (spline) spline->getVector(v);
    uint8_t* out = ink ? &cmykaPalette[size_t(i)].c : &rgbaPalette[size_t(i)].r;
    for (int c = 0; c < n; ++c) out[c] = uint8_t(std::clamp(HVRound(255 * v[c + 1]), 0.0, 255.0));
  }
}

void PseudoColorAction::getRGBAPixel(RGBAPixel* pixels, int, int, int count) {
  for (int i = 0; i < count; ++i) {
    const RGBAPixel& p = pixels[i];
    // The weights add up to 7, so white gives 7 × 255 = 1785, the last entry. Alpha comes from the
    // palette too.
    pixels[i] = rgbaPalette[size_t(2 * p.r + 4 * p.g + p.b)];
  }
}

void PseudoColorAction::getCMYKAPixel(CMYKAPixel* pixels, int, int, int count) {
  for (int i = 0; i < count; ++i) {
    const CMYKAPixel& p = pixels[i];
    // The ink weights add up to 14, hence the halving: full ink gives 3570 >> 1 = 1785, and black
    // alone gives 892.
    pixels[i] = cmykaPalette[size_t((2 * p.c + 4 * p.m + p.y + 7 * p.k) >> 1)];
  }
}
