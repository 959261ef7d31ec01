#pragma once
// Colours every pixel by the user's formula over the pixel's position
// around a centre, its distance and angle, its distance from the selection
// edge, the source colour, sizes and a free parameter, mapped through a
// 2048-entry palette cyclically or clamped. The compiled formula is
// specialised once per row: the row's constants replaced and folded, so
// that each pixel evaluates only what varies along the row.
#include <memory>
#include <vector>

#include "TexturePalette.h"
#include "engine/core/Action.h"
#include "engine/numerics/HVFunctionParser.h"
#include "kit/HVMaths.h"

class PotentialFunctionAction : public Action {
 public:
  // The variable names in the order of the values array
  // (FormulaVariables), shared with the distortion by formula.
  static const std::vector<std::string>& variableArray();

  // A formula that does not compile is refused.
  bool canWorkWithData(const ActionData& data) const override;
  void initWithEngineData(const std::shared_ptr<ActionData>& data) override;
  void preLaunchExecThread() override;
  void getRGBAPixel(RGBAPixel* pixels, int x, int y, int count) override;
  void getCMYKAPixel(CMYKAPixel* pixels, int x, int y, int count) override;
  void postEndExecThread() override;

  // The row's specialised parser, made on first use; a row outside the
  // source gets one made for it alone, not kept.
  HVFunctionParser& optimizedFunctionParserForRow(int row);
  // The palette entry of a value, wrapped or clamped into the table.
  int entryOf(double value) const {
    const double e = HVRound(2047 * (value - paletteMin) / (paletteMax - paletteMin));
    // Infinite, not a number, or beyond 32 bits: entry 0.
    if (!(e >= -2147483648.0 && e <= 2147483647.0)) return 0;
    const int index = int(e);
    if (index < 0) return isCyclic ? index & 2047 : 0;
    if (index > 2047) return isCyclic ? index & 2047 : 2047;
    return index;
  }

  HVFunctionParser function;
  std::vector<std::unique_ptr<HVFunctionParser>> rowFunction;
  bool wantsColorComponents = false, wantsDistanceLabels = false, wantsRadius = false, wantsAngle = false;
  bool isCyclic = true;
  double paletteMin = 0, paletteMax = 1;
  double offsetX = 0.5, offsetY = 0.5;
  double scaleDpi = 1;
  double parameter = 0;
  int centerX = 0, centerY = 0;
  int accuracy = 3;
  int numRows = 0;
  int dx = 0, dy = 0;
  TexturePalette palette;

 private:
  template <class Pixel>
  void serve(Pixel* pixels, int x, int y, int count);
  std::unique_ptr<HVFunctionParser> outsideRow_;
  int outsideRowIndex_ = 0;
};
