#include "EqualizationAction.h"

#include "CorrectionParameters.h"
#include "engine/core/ActionData.h"
#include "kit/HVMaths.h"
#include "platform/ClassRegistry.h"

#include <algorithm>
#include <cmath>

OV_REGISTER_CLASS(EqualizationAction, Action)

using namespace equalization;

void EqualizationAction::initWithEngineData(const std::shared_ptr<ActionData>& data) {
  ChannelMapAction::initWithEngineData(data);
  initialized = false;
  if (!data) return;
  auto read = [&](const std::string& key, double fallback) {
    const double v = data->doubleForKey(key);
    return std::isfinite(v) ? v : fallback;
  };
  // Data written before the range existed has neither key: the full range.
  minValue = !data->objectForKey(minimumValueKey).isNil() ? read(minimumValueKey, 0.0) : 0.0;
  maxValue = !data->objectForKey(maximumValueKey).isNil() ? read(maximumValueKey, 1.0) : 1.0;
}

double EqualizationAction::equalized(double x) const {
  const double total = double(histogram[255]);
  if (total <= 0) return x;  // nothing counted: nothing to spread
  const int k = std::clamp(int(HVRound(255.0 * x)), 0, 255);
  const double q = double(histogram[size_t(k)]) / total;
  const double p = k == 0 ? 0.0 : double(histogram[size_t(k - 1)]) / total;
  // Between the share below the level and the share at or below it,
  // weighted by the input: 0 stays 0 and 1 stays 1.
  return x * q + (1.0 - x) * p;
}

void EqualizationAction::getTransferFunction(double values[8], double x) {
  if (!initialized) {
    initialized = true;
    histogram = colourLevelCounts(*this);
    for (size_t i = 1; i < histogram.size(); ++i) histogram[i] += histogram[i - 1];
  }
  const double e = minValue + (maxValue - minValue) * equalized(x);
  // On a CMYK layer the histogram is one of ink values: inks take e directly.
  values[0] = values[1] = values[2] = values[4] = values[5] = values[6] = e;
  values[3] = values[7] = x;
}
