#pragma once
// The resolution a Smooth action turns its lengths into pixels at: the
// processed layer's, or its source's when it runs without a layer.
#include "engine/Action.h"
#include "document/Layer.h"

namespace smooth {
inline double actionDpi(Action& action) {
  const auto& layer = action.getLayer();
  return layer ? layer->dpi() : action.dpi();
}
}  // namespace smooth
