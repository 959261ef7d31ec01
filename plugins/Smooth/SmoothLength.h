#pragma once
// The resolution a Smooth action turns its lengths into pixels at: the
// processed layer's, or its source's when it runs without a layer.
#include "engine/core/ActionResolution.h"

namespace smooth {
inline double actionDpi(Action& action) { return actionResolution(action); }
}  // namespace smooth
