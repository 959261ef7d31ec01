#pragma once
// The resolution an action turns its lengths into pixels at: the processed
// layer's (72 / √|det| of its transform, so a Resolution change or a scale
// counts, though the bitmap keeps its own size in points), or its source's
// when it runs without a layer; 72 when neither answers a usable one.
#include <cmath>

#include "document/layers/Layer.h"
#include "engine/core/Action.h"

inline double actionResolution(Action& action) {
  const auto& layer = action.getLayer();
  const double dpi = layer ? layer->dpi() : action.dpi();
  return dpi > 0 && std::isfinite(dpi) ? dpi : 72.0;
}
