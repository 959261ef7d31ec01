/*
 * Computes each result pixel by evaluating two formulas for the source position to read and
 * interpolating the source there. The formulas are compiled when the data arrives;
 * preLaunchMainThread drops the source if either failed, and preLaunchExecThread then fixes the
 * centre, the scale and the flags for the variables in use. For a run of pixels, distortRun takes
 * one parser per formula from the row tables, with the row's constants already put in.
 * postEndExecThread empties those tables.
 */
#include "DistortFunctionAction.h"

#include "GeometryParameters.h"
#include "GeometrySupport.h"
#include "kit/FilledFormat.h"
#include "document/masks/Mask.h"
#include "engine/core/ActionData.h"
#include "engine/numerics/FormulaVariables.h"
#include "kit/HVRandom.h"
#include "platform/ClassRegistry.h"
#include "raster/PixelInterpolation.h"

#include <algorithm>
#include <cmath>

OV_REGISTER_CLASS(DistortFunctionAction, Action)
OV_REGISTER_PARAMETERS(geometry::distort::parameters)

namespace {
constexpr double kDegrees = 57.29577950560105;
// Bounds the label buffer that distortRun keeps on the stack; a run of 600 pixels is handled as
// 256, 256 and 88.
constexpr int kChunk = 256;
using V = FormulaVariables;

bool compiled(const HVFunctionParser& p) { return !p.errorString() || p.errorString()->empty(); }

std::string textForKey(const ActionData* data, const std::string& key) {
  const PlistValue v = data ? data->objectForKey(key) : PlistValue();
  return v.isString() ? v.asString() : std::string();
}

bool usesAny(const HVFunctionParser& a, const HVFunctionParser& b, std::initializer_list<const char*> names) {
  for (const char* n : names)
    if (a.containsVariable(n) || b.containsVariable(n)) return true;
  return false;
}

template <class Pixel>
void colourValues(const Pixel& p, double* v);
template <>
void colourValues<RGBAPixel>(const RGBAPixel& p, double* v) {
  v[V::rc] = p.r / 255.0;
  v[V::gc] = p.g / 255.0;
  v[V::bc] = p.b / 255.0;
  v[V::ac] = p.a / 255.0;
}
// Not clamped: heavy ink gives values below 0.
template <>
void colourValues<CMYKAPixel>(const CMYKAPixel& p, double* v) {
  // Cyan 200 with black 100 gives 1 - 300 / 255, about -0.18.
  v[V::rc] = 1.0 - (p.c + p.k) / 255.0;
  v[V::gc] = 1.0 - (p.m + p.k) / 255.0;
  v[V::bc] = 1.0 - (p.y + p.k) / 255.0;
  v[V::ac] = p.a / 255.0;
}

}  // namespace

const std::vector<std::string>& DistortFunctionAction::variableArray() { return FormulaVariables::variableArray(); }

bool DistortFunctionAction::canWorkWithData(const ActionData& data) const { return refusalReason(data).empty(); }

// Compiles into a local parser, so the action's own formulas stay untouched, and reports the first
// failure only. An empty answer means the data is accepted.
std::string DistortFunctionAction::refusalReason(const ActionData& data) const {
  for (const std::string* key : {&geometry::distort::function1Key, &geometry::distort::function2Key}) {
    HVFunctionParser parser;
    parser.setVariableNames(variableArray());
    const std::string formula = textForKey(&data, *key);
    parser.setFunctionString(formula);
    if (compiled(parser)) continue;
    return filledFormat(geometry::moduleText("FormulaDoesNotCompile", "The formula “%@” does not compile: %@"),
                        {formula, *parser.errorString()});
  }
  return {};
}

void DistortFunctionAction::initWithEngineData(const std::shared_ptr<ActionData>& data) {
  Action::initWithEngineData(data);
  const ActionData* d = data.get();
  parameter = d ? d->doubleForKey(geometry::distort::parameterKey) : 0.0;
  offsetX = d ? d->doubleForKey(geometry::centerXKey) : 0.5;
  offsetY = d ? d->doubleForKey(geometry::centerYKey) : 0.5;
  polar = d && d->boolForKey(geometry::distort::polarKey);
  accuracy = d ? d->intForKey(geometry::distort::accuracyKey) : 0;
  function1.setVariableNames(variableArray());
  function2.setVariableNames(variableArray());
  function1.setFunctionString(textForKey(d, geometry::distort::function1Key));
  function2.setFunctionString(textForKey(d, geometry::distort::function2Key));
}

void DistortFunctionAction::preLaunchMainThread() {
  Action::preLaunchMainThread();
  if (source && (!compiled(function1) || !compiled(function2))) {
    geometry::beep();
    // Without a source preLaunchExecThread returns before it makes the interpolator, and
    // distortRun does nothing without one.
    source.reset();
  }
}

void DistortFunctionAction::preLaunchExecThread() {
  Action::preLaunchExecThread();
  if (!source) return;
  int minX, minY, maxX, maxY;
  getBounds(&minX, &minY, &maxX, &maxY);
  const double dpi = source->dpi();
  // Points per pixel: 144 dpi gives 0.5, and a dpi of zero or less counts as 72 and gives 1.
  scaleDpi = 72.0 / (dpi > 0 ? dpi : 72.0);
  centerX = geometry::centreOf(offsetX, minX, maxX);
  centerY = geometry::centreOf(offsetY, minY, maxY);
  int mx0 = minX, my0 = minY, mx1 = maxX, my1 = maxY;
  if (mask) {
    mx0 = mask->minX();
    my0 = mask->minY();
    mx1 = mask->maxX();
    my1 = mask->maxY();
  }
  // The larger distance from the centre to either edge, of the mask if there is one: centre 30
  // with edges 0 and 99 gives 69.
  dx = int(std::max(std::fabs(double(mx1) - centerX), std::fabs(double(mx0) - centerX)));
  dy = int(std::max(std::fabs(double(my1) - centerY), std::fabs(double(my0) - centerY)));

  wantsColorComponents = usesAny(function1, function2, {"i", "rc", "bc", "gc", "ac"});
  // Without a mask there are no labels, and d keeps the 0 that distortRun starts with.
  wantsDistanceLabels = mask && usesAny(function1, function2, {"d", "D"});
  wantsRadius = usesAny(function1, function2, {"r"});
  wantsAngle = usesAny(function1, function2, {"a"});
  if (wantsDistanceLabels) mask->createDistanceLabelsWithAccuracy(accuracy);

  numRows = std::max(source->height(), 0);
  sourceWidth_ = source->width();
  // Clearing first drops parsers of an earlier run, whose constants may no longer hold; resize
  // then leaves one empty slot per source row.
  rowFunction1.clear();
  rowFunction2.clear();
  rowFunction1.resize(size_t(numRows));
  rowFunction2.resize(size_t(numRows));
  interpolator = std::make_shared<PixelInterpolation>(source);
  source = interpolator;
}

// The first request for a row copies the formula and puts in the row's constants; later requests
// get the same parser back. A row outside the table is rebuilt in spare each time, which destroys
// the parser handed out from that spare before.
HVFunctionParser& DistortFunctionAction::parserForRow(const HVFunctionParser& function, RowTable& table,
                                                      std::unique_ptr<HVFunctionParser>& spare, int l) {
  const bool inTable = l >= 0 && l < int(table.size());
  if (inTable && table[size_t(l)]) return *table[size_t(l)];
  auto p = std::make_unique<HVFunctionParser>(function);
  p->replaceVariable("R", std::sqrt(double(dx) * dx + double(dy) * dy));
  p->replaceVariable("A", 360.0);
  p->replaceVariable("X", dx);
  p->replaceVariable("Y", dy);
  p->replaceVariable("W", sourceWidth_);
  p->replaceVariable("H", numRows);
  p->replaceVariable("s", parameter);
  // Must agree with yv in distortRun: at 0.5 points per pixel, row 120 with the centre at 100
  // gives 10.
  p->replaceVariable("y", scaleDpi * (double(l) - centerY));
  if (wantsDistanceLabels) p->replaceVariable("D", scaleDpi * mask->distanceLabelMaximum() / mask->distanceLabelScale());
  std::unique_ptr<HVFunctionParser>& slot = inTable ? table[size_t(l)] : spare;
  slot = std::move(p);
  return *slot;
}

HVFunctionParser& DistortFunctionAction::optimizedFunction1ParserForRow(int l) {
  return parserForRow(function1, rowFunction1, spare1_, l);
}

HVFunctionParser& DistortFunctionAction::optimizedFunction2ParserForRow(int l) {
  return parserForRow(function2, rowFunction2, spare2_, l);
}

template <class Pixel>
void DistortFunctionAction::distortRun(Pixel* pixels, int x, int l, int count) {
  if (!interpolator || count <= 0) return;
  // The run's own colours go into the output buffer first; each is read in the loop before its
  // pixel is overwritten.
  if (wantsColorComponents) readPixels(*interpolator, pixels, x, l, count);
  const double yv = scaleDpi * (double(l) - centerY);
  const double labelScale = wantsDistanceLabels ? mask->distanceLabelScale() : 1.0;
  HVFunctionParser& p1 = optimizedFunction1ParserForRow(l);
  HVFunctionParser& p2 = optimizedFunction2ParserForRow(l);
  double v[V::count] = {};
  v[V::y] = yv;
  int labels[kChunk];
  for (int start = 0; start < count; start += kChunk) {
    const int n = std::min(kChunk, count - start);
    if (wantsDistanceLabels) mask->getDistanceLabels(labels, x + start, l, n);
    for (int k = 0; k < n; ++k) {
      const int i = start + k;
      uint32_t seed = 0;
      // The seed comes from the pixel's coordinates rather than its place in the run, and formula
      // 2 uses a shifted point to get a seed of its own.
      HVSetSeedPoint(&seed, x + i, l);
      p1.setSeed(seed);
      HVSetSeedPoint(&seed, x + i + 1024, l + 512);
      p2.setSeed(seed);
      const double xv = scaleDpi * (double(x + i) - centerX);
      v[V::x] = xv;
      if (wantsRadius) v[V::r] = std::sqrt(xv * xv + yv * yv);
      // Rows grow downwards, so y is negated to count angles upwards: straight above the centre is
      // 90.
      if (wantsAngle) v[V::a] = std::atan2(-yv, xv) * kDegrees;
      if (wantsDistanceLabels) v[V::d] = labels[k] * scaleDpi / labelScale;
      if (wantsColorComponents) {
        colourValues(pixels[i], v);
        v[V::i] = 0.299 * v[V::rc] + 0.587 * v[V::gc] + 0.114 * v[V::bc];
      }
      double f1 = p1.resultForVariableValues(v);
      double f2 = p2.resultForVariableValues(v);
      if (polar) {
        const double r = f1, a = f2 / kDegrees;
        // Radius 10 and angle 90 give x 0 and y -10, ten points above the centre.
        f1 = r * std::cos(a);
        f2 = -r * std::sin(a);
      }
      geometry::interpolated(*interpolator, pixels + i, f1 / scaleDpi + centerX, f2 / scaleDpi + centerY);
    }
  }
}

void DistortFunctionAction::getRGBAPixel(RGBAPixel* pixels, int x, int y, int count) { distortRun(pixels, x, y, count); }
void DistortFunctionAction::getCMYKAPixel(CMYKAPixel* pixels, int x, int y, int count) {
  distortRun(pixels, x, y, count);
}

void DistortFunctionAction::postEndExecThread() {
  // Swapping with an empty table releases the storage as well, which clear would keep.
  RowTable().swap(rowFunction1);
  RowTable().swap(rowFunction2);
  spare1_.reset();
  spare2_.reset();
  Action::postEndExecThread();
}
