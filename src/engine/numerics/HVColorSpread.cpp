/*
 * Keeps a gradient as two parallel lists, colours and locations, which are changed together so
 * that one index fits both. Stops stay in the order they were added. From them it builds splines
 * for evaluation and a dictionary of numbered keys for storage, which can be read back into a new
 * spread.
 */
#include "engine/numerics/HVColorSpread.h"

#include "engine/core/ValueText.h"
#include "engine/numerics/HVConstantSpline.h"
#include "engine/numerics/HVLinearSpline.h"
#include "platform/NumberText.h"
#include "kit/HVColor.h"
#include "platform/PropertyList.h"

#include <cmath>

// A new spread is a black to white ramp, not an empty one, so code that fills in its own stops has
// to call clear first.
HVColorSpread::HVColorSpread() {
  colors_.reserve(16);
  locations_.reserve(16);
  addColor(Color::blackColor(), 0.0);
  addColor(Color::whiteColor(), 1.0);
}

void HVColorSpread::clear() {
  colors_.clear();
  locations_.clear();
}

void HVColorSpread::addColor(const Color& color, double location) {
  colors_.push_back(color);
  locations_.push_back(location);
}

std::optional<Color> HVColorSpread::colorAtIndex(int index) const {
  if (index < 0 || index >= count()) return std::nullopt;
  return colors_[static_cast<size_t>(index)];
}

double HVColorSpread::locationAtIndex(int index) const {
  if (index < 0 || index >= count()) return 0.0;
  return locations_[static_cast<size_t>(index)];
}

void HVColorSpread::removeColorAtIndex(int index) {
  if (index < 0 || index >= count()) return;
  colors_.erase(colors_.begin() + index);
  locations_.erase(locations_.begin() + index);
}

int HVColorSpread::nearestIndexForLocation(double location) const {
  int best = notFound;
  double bestDistance = 0.0;
  for (int i = 0; i < count(); ++i) {
    const double d = std::fabs(locations_[static_cast<size_t>(i)] - location);
    // The <= lets the later stop win a tie: with stops at 0 and 1, location 0.5 answers index 1.
    // An empty spread answers notFound.
    if (best == notFound || d <= bestDistance) best = i, bestDistance = d;
  }
  return best;
}

// Each call builds a new spline from the present stops, so later edits to the spread do not reach
// splines already handed out.
std::shared_ptr<HVConstantSpline> HVColorSpread::makeSpline(bool cmyk) const {
  const unsigned dimension = cmyk ? 6 : 5;
  std::shared_ptr<HVConstantSpline> spline = interpolate_ ? std::make_shared<HVLinearSpline>(dimension)
                                                          : std::make_shared<HVConstantSpline>(dimension);
  // Room for the larger layout: location, four CMYK components, alpha. RGB fills five slots, with
  // alpha directly after blue at index 4.
  double sample[6];
  for (size_t i = 0; i < colors_.size(); ++i) {
    const Color c = colors_[i].usingColorSpace(cmyk ? Color::Space::DeviceCMYK : Color::Space::CalibratedRGB);
    sample[0] = locations_[i];
    const int components = cmyk ? 4 : 3;
    for (int k = 0; k < components; ++k) sample[1 + k] = c.component(k);
    sample[1 + components] = c.alpha();
    spline->addSample(sample);
  }
  return spline;
}

std::shared_ptr<HVConstantSpline> HVColorSpread::rgbaSpline() const { return makeSpline(false); }
std::shared_ptr<HVConstantSpline> HVColorSpread::cmykaSpline() const { return makeSpline(true); }

PlistValue HVColorSpread::parameterDictionary() const {
  PlistValue dict{PlistValue::Dictionary{}};
  for (size_t i = 0; i < colors_.size(); ++i) {
    // Keys count from 1, so the first stop becomes Color1 and Location1; the reader starts at the
    // same number.
    const std::string n = std::to_string(i + 1);
    dict.setObjectForKey("Color" + n, PlistValue(keyString(colors_[i])));
    dict.setObjectForKey("Location" + n, PlistValue(NumberText::fixed(locations_[i], 5)));
  }
  dict.setObjectForKey("Interpolate", PlistValue(interpolate_ ? "Yes" : "No"));
  return dict;
}

std::shared_ptr<HVColorSpread> HVColorSpread::colorSpreadFromParameterDictionary(const PlistValue& dict) {
  auto spread = std::make_shared<HVColorSpread>();
  // Removes the black and white stops the constructor added, which would otherwise precede the
  // loaded ones.
  spread->clear();
  // The first absent colour key ends the list: with Color1 and Color3 but no Color2, only the
  // first stop is read.
  for (int i = 1;; ++i) {
    const std::string n = std::to_string(i);
    PlistValue key = dict.objectForKey("Color" + n);
    if (key.isNil()) break;
    // A stop whose colour cannot be read is left out; the later ones still count.
    std::optional<Color> color = key.isString() ? colorFromKeyString(key.asString()) : std::nullopt;
    if (!color) continue;
    PlistValue location = dict.objectForKey("Location" + n);
    // A location that is missing or not a string puts the stop at 0.
    spread->addColor(*color, location.isString() ? NumberText::doubleValue(location.asString()) : 0.0);
  }
  PlistValue interpolate = dict.objectForKey("Interpolate");
  // An absent entry means interpolation is on. A present one turns it on only as the string "Yes"
  // in any letter case; other values select the constant spline.
  spread->interpolate_ = interpolate.isNil() || 
                                              (interpolate.isString() && valuetext::equalsIgnoringCase(interpolate.asString(), "Yes"));
  return spread;
}
