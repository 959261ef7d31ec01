/*
 * Turns a formula into pixels by way of a palette. The text is parsed once into function;
 * preLaunchExecThread() then works out the centre, the extents, the colour table and the flags
 * that spare pixels unneeded work. serve() takes the row's specialised copy of the parser, fills
 * the values array for each pixel and looks the result up in the table. The order matters: the
 * flags come from the parsed formula, and the pixel calls rely on the flags and the table.
 */
#include "PotentialFunctionAction.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "TextureGeometry.h"
#include "TextureParameters.h"
#include "document/layers/Layer.h"
#include "document/masks/Mask.h"
#include "engine/core/ActionData.h"
#include "engine/numerics/FormulaVariables.h"
#include "kit/HVMaths.h"
#include "kit/HVRandom.h"
#include "platform/ClassRegistry.h"
#include "raster/OBitmap.h"

OV_REGISTER_CLASS(PotentialFunctionAction, Action)

namespace {

using V = FormulaVariables;

std::string functionText(const ActionData& data) {
  const PlistValue f = data.objectForKey(formula::functionKey);
  return f.isString() ? f.asString() : "";
}

}  // namespace

const std::vector<std::string>& PotentialFunctionAction::variableArray() { return FormulaVariables::variableArray(); }

bool PotentialFunctionAction::canWorkWithData(const ActionData& data) const {
  HVFunctionParser parser;
  parser.setVariableNames(variableArray());
  return parser.setFunctionString(functionText(data)) && !parser.errorString();
}

void PotentialFunctionAction::initWithEngineData(const std::shared_ptr<ActionData>& data) {
  Action::initWithEngineData(data);
  if (!data) return;
  palette.setSpreadDictionary(data->objectForKey(texture::paletteKey));
  paletteMin = data->doubleForKey(formula::paletteMinKey);
  paletteMax = data->doubleForKey(formula::paletteMaxKey);
  parameter = data->doubleForKey(formula::parameterKey);
  offsetX = data->doubleForKey(texture::centerXKey);
  offsetY = data->doubleForKey(texture::centerYKey);
  isCyclic = data->boolForKey(formula::cyclicKey);
  accuracy = data->intForKey(texture::accuracyKey);
  function.setVariableNames(variableArray());
  function.setFunctionString(functionText(*data));
}

void PotentialFunctionAction::preLaunchExecThread() {
  Action::preLaunchExecThread();
  int minX = 0, minY = 0, maxX = 0, maxY = 0;
  getBounds(&minX, &minY, &maxX, &maxY);
  const double layerDpi = layer && layer->bitmap() ? layer->bitmap()->dpi() : dpi();
  // Lengths in the formula count 1/72 inch: at 144 dpi the factor is 0.5, so 100 pixels become 50.
  // A resolution that is not finite or not positive leaves pixels as they are.
  scaleDpi = std::isfinite(layerDpi) && layerDpi > 0 ? 72.0 / layerDpi : 1.0;
  centerX = texturegeometry::centreOf(offsetX, minX, maxX);
  centerY = texturegeometry::centreOf(offsetY, minY, maxY);
  int mx0 = minX, my0 = minY, mx1 = maxX, my1 = maxY;
  if (mask) mx0 = mask->minX(), my0 = mask->minY(), mx1 = mask->maxX(), my1 = mask->maxY();
  // The larger distance from the centre to either edge, in 64 bits so that the difference of two
  // ints cannot overflow. Edges 0 and 100 with the centre at 30 give 70; a factor of 0.5 makes dx
  // 35.
  const auto farther = [](int a, int b, int c) { return std::max(std::abs(int64_t(a) - c), std::abs(int64_t(b) - c)); };
  dx = int(std::trunc(scaleDpi * double(farther(mx1, mx0, centerX))));
  dy = int(std::trunc(scaleDpi * double(farther(my1, my0, centerY))));
  wantsColorComponents = false;
  for (const char* name : {"i", "rc", "bc", "gc", "ac"}) wantsColorComponents |= function.containsVariable(name);
  wantsDistanceLabels = function.containsVariable("d") || function.containsVariable("D");
  wantsRadius = function.containsVariable("r");
  wantsAngle = function.containsVariable("a");
  // Labels need a selection; without a mask d and D stay 0.
  if (wantsDistanceLabels && mask) mask->createDistanceLabelsWithAccuracy(accuracy);
  palette.fill(texture::kFormulaEntries, isCMYKA());
  numRows = std::max(0, height());
  // Clearing first drops the parsers of an earlier run, which resize() alone would keep with their
  // old constants.
  rowFunction.clear();
  rowFunction.resize(size_t(numRows));
}

void PotentialFunctionAction::postEndExecThread() {
  rowFunction.clear();
  outsideRow_.reset();
  Action::postEndExecThread();
}

HVFunctionParser& PotentialFunctionAction::optimizedFunctionParserForRow(int row) {
  const bool inside = row >= 0 && row < numRows;
  if (inside && rowFunction[size_t(row)]) return *rowFunction[size_t(row)];
  if (!inside && outsideRow_ && outsideRowIndex_ == row) return *outsideRow_;
  // A copy, because constants are folded into it and function must stay general for other rows.
  // The y put in below has to agree with yv in serve().
  auto parser = std::make_unique<HVFunctionParser>(function);
  parser->replaceVariable("R", std::sqrt(double(dx) * dx + double(dy) * dy));
  parser->replaceVariable("A", 360.0);
  parser->replaceVariable("X", dx);
  parser->replaceVariable("Y", dy);
  parser->replaceVariable("W", width());
  parser->replaceVariable("H", height());
  parser->replaceVariable("s", parameter);
  parser->replaceVariable("y", scaleDpi * (double(row) - centerY));
  if (wantsDistanceLabels && mask)
    parser->replaceVariable("D", (mask->distanceLabelMaximum() / mask->distanceLabelScale()) * scaleDpi);
  if (inside) return *(rowFunction[size_t(row)] = std::move(parser));
  // One slot serves all rows outside the range, so a reference returned for such a row ends when
  // another outside row is asked for.
  outsideRowIndex_ = row;
  return *(outsideRow_ = std::move(parser));
}

template <class Pixel>
void PotentialFunctionAction::serve(Pixel* pixels, int x, int y, int count) {
  constexpr bool kCMYKA = sizeof(Pixel) == 5;
  if (wantsColorComponents && source) {
    if constexpr (kCMYKA)
      source->getCMYKAPixel(pixels, x, y, count);
    else
      source->getRGBAPixel(pixels, x, y, count);
  }
  HVFunctionParser& parser = optimizedFunctionParserForRow(y);
  const Pixel* table = palette.table<Pixel>();
  const double yv = scaleDpi * (double(y) - centerY);
  const bool labels = wantsDistanceLabels && mask;
  // Zeroed so that d reads 0 without a mask. y is never filled in, since the row's parser already
  // holds it.
  double v[V::count] = {};
  int label[256];
  for (int done = 0; done < count;) {
    // The label buffer limits a step to 256 pixels: a count of 600 goes as 256, 256 and 88.
    const int n = std::min(count - done, 256);
    if (labels) mask->getDistanceLabels(label, x + done, y, n);
    for (int i = 0; i < n; ++i) {
      const int px = x + done + i;
      Pixel& out = pixels[done + i];
      // Seeded afresh from the pixel's position, so the seed does not depend on where a run of
      // pixels begins.
      uint32_t seed = 0;
      HVSetSeedPoint(&seed, px, y);
      parser.setSeed(seed);
      const double xv = scaleDpi * (double(px) - centerX);
      v[V::x] = xv;
      if (wantsRadius) v[V::r] = std::sqrt(xv * xv + yv * yv);
      // Degrees from -180 to 180. y is negated, so xv 0 with yv -10 gives 90.
      if (wantsAngle) v[V::a] = 57.29577950560105 * std::atan2(-yv, xv);
      if (labels) v[V::d] = scaleDpi * label[i] / mask->distanceLabelScale();
      if (wantsColorComponents) {
        // The source colour was fetched into this same pixel, so it must be read before out is
        // assigned.
        const uint8_t* p = reinterpret_cast<const uint8_t*>(&out);
        if constexpr (kCMYKA) {
          v[V::rc] = 1 - (p[0] + p[3]) / 255.0;
          v[V::gc] = 1 - (p[1] + p[3]) / 255.0;
          v[V::bc] = 1 - (p[2] + p[3]) / 255.0;
          v[V::ac] = p[4] / 255.0;
          v[V::i] = 0.3 * v[V::rc] + 0.59 * v[V::gc] + 0.11 * v[V::bc];
        } else {
          v[V::rc] = p[0] / 255.0;
          v[V::gc] = p[1] / 255.0;
          v[V::bc] = p[2] / 255.0;
          v[V::ac] = p[3] / 255.0;
          v[V::i] = 0.299 * v[V::rc] + 0.587 * v[V::gc] + 0.114 * v[V::bc];
        }
      }
      // With a range of 0 to 1, a value of 2 scales to 4094: cyclic mapping takes entry 4094 &
      // 2047 = 2046, clamping takes 2047.
      out = table[entryOf(parser.resultForVariableValues(v))];
    }
    done += n;
  }
}

void PotentialFunctionAction::getRGBAPixel(RGBAPixel* pixels, int x, int y, int count) { serve(pixels, x, y, count); }
void PotentialFunctionAction::getCMYKAPixel(CMYKAPixel* pixels, int x, int y, int count) { serve(pixels, x, y, count); }
