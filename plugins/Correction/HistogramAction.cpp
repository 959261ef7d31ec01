#include "HistogramAction.h"

#include "CorrectionParameters.h"
#include "LayerLevelCounts.h"
#include "engine/core/ActionData.h"
#include "platform/ClassRegistry.h"

#include <cmath>

OV_REGISTER_CLASS(HistogramAction, Action)

using namespace histogram;

void HistogramAction::initWithEngineData(const std::shared_ptr<ActionData>& data) {
  ChannelMapAction::initWithEngineData(data);
  initialized = false;
  if (!data) return;
  // Values come from files: what is not a number acts as 0.
  auto read = [&](const std::string& key) {
    const double v = data->doubleForKey(key);
    return std::isfinite(v) ? v : 0.0;
  };
  minCut = read(minimumCutKey);
  maxCut = read(maximumCutKey);
  midpointShift = read(midpointShiftKey);
  minValue = read(minimumValueKey);
  maxValue = read(maximumValueKey);
}

void HistogramAction::findCutLevels() {
  const LevelCounts counts = colourLevelCounts(*this);
  double total = 0;
  for (int64_t n : counts) total += double(n);
  // A walk that never passes its share (one of 1.0 or more) leaves the
  // share itself as the level.
  double t = minCut * total, s = 0;
  for (int i = 0; i < 256; ++i) {
    s += double(counts[size_t(i)]);
    if (t < s) {
      minCut = i / 255.0;
      break;
    }
  }
  t = maxCut * total, s = 0;
  for (int i = 255; i >= 0; --i) {
    s += double(counts[size_t(i)]);
    if (t < s) {
      maxCut = 1.0 - i / 255.0;
      break;
    }
  }
}

double HistogramAction::levels(double v) const {
  const double a = minCut, w = 1.0 - maxCut;
  // The black point wins where the two meet or cross: no division then.
  if (v <= a) return minValue;
  if (v >= w) return maxValue;
  const double t = (v - a) / (w - a);
  return minValue + (maxValue - minValue) * (t + midpointShift * (1.0 - std::fabs(2.0 * t - 1.0)));
}

void HistogramAction::getTransferFunction(double values[8], double x) {
  if (!initialized) {
    initialized = true;
    findCutLevels();
  }
  values[0] = values[1] = values[2] = levels(x);
  values[4] = values[5] = values[6] = 1.0 - levels(1.0 - x);
  values[3] = values[7] = x;
}
