#pragma once
// Moves every pixel by two formulas of its position relative to a centre
// (Cartesian x, y or polar r, a in points and degrees), its distance from
// the selection's edge, its own colour and a free parameter. The formulas
// answer the source position to read: x' and y', or polar r' and a'.
//
// Everything constant along a row goes into a per-row copy of each formula,
// so per pixel only x, r, a, d and the colours are evaluated, and only those
// a formula uses.
#include "engine/core/Action.h"
#include "engine/numerics/HVFunctionParser.h"

#include <memory>
#include <string>
#include <vector>

class PixelInterpolation;

class DistortFunctionAction : public Action {
 public:
  // The shared variable names, in the order of the values array.
  static const std::vector<std::string>& variableArray();

  // Refuses formulas that do not compile: no job is made, and the reason
  // names the formula and the parser's message.
  bool canWorkWithData(const ActionData& data) const override;
  std::string refusalReason(const ActionData& data) const override;
  void initWithEngineData(const std::shared_ptr<ActionData>& data) override;
  // The same refusal for direct use: a beep, no row is computed.
  void preLaunchMainThread() override;
  void preLaunchExecThread() override;
  void getRGBAPixel(RGBAPixel* pixels, int x, int y, int count) override;
  void getCMYKAPixel(CMYKAPixel* pixels, int x, int y, int count) override;
  void postEndExecThread() override;

  // The formula with every value that is constant along row l put in.
  HVFunctionParser& optimizedFunction1ParserForRow(int l);
  HVFunctionParser& optimizedFunction2ParserForRow(int l);

  HVFunctionParser function1, function2;
  std::shared_ptr<PixelInterpolation> interpolator;
  bool wantsColorComponents = false, wantsDistanceLabels = false, wantsRadius = false, wantsAngle = false;
  bool polar = false;
  double offsetX = 0.5, offsetY = 0.5;
  double scaleDpi = 1;  // points per pixel
  double parameter = 0;
  int centerX = 0, centerY = 0, accuracy = 0, numRows = 0;
  int dx = 0, dy = 0;  // the values of "X" and "Y"

 private:
  using RowTable = std::vector<std::unique_ptr<HVFunctionParser>>;
  HVFunctionParser& parserForRow(const HVFunctionParser& function, RowTable& table,
                                 std::unique_ptr<HVFunctionParser>& spare, int l);
  template <class Pixel>
  void distortRun(Pixel* pixels, int x, int l, int count);

  RowTable rowFunction1, rowFunction2;
  // A row outside the table (never asked by the engine) gets a parser of
  // its own each time.
  std::unique_ptr<HVFunctionParser> spare1_, spare2_;
  int sourceWidth_ = 0;
};
