#pragma once
// Colours picked by dragging over a document with the custom tool, as the
// colour-key panels take them: the colour of the layer's bitmap under each
// point, their mean (in device CMYK when the newest one is a CMYK colour,
// else in calibrated RGB, summed in single precision) and how far the
// picked colours' hue, saturation and brightness stray from the mean's.
// Main thread only.
#include "kit/NSGeometry.h"
#include "platform/Color.h"

#include <optional>
#include <vector>

class Layer;

class PickedColors {
 public:
  // The colour of the layer's bitmap under a document point (device CMYK
  // for CMYK bitmaps, else calibrated RGB); nothing without a layer.
  static std::optional<Color> colorUnder(NSPoint point, Layer* layer);

  void clear() { colors_.clear(); }
  // Appends the colour and answers the mean of all picked colours.
  Color addColor(const Color& color);
  const std::vector<Color>& colors() const { return colors_; }

  // The largest deviation of each kind from the mean, times 1.05 and at
  // most 1: hue as twice the distance on the hue circle (1 is 180
  // degrees), saturation and brightness as differences; all 0..1.
  struct Spread {
    double hue = 0, saturation = 0, brightness = 0;
  };
  Spread spread() const;
  Color mean() const;

  // Hue, saturation and brightness 0..1 of a colour's calibrated-RGB form;
  // hue 0 for greys.
  static void hsb(const Color& color, double& hue, double& saturation, double& brightness);

 private:
  std::vector<Color> colors_;
};
