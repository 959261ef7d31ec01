#pragma once
// The pixel source through which the steps of a compound action read one
// step's output: the step's result composited over its ground with the
// step's own mode, channel filter and intensity (the step ignores the
// selection, so its weight is full everywhere).
#include <memory>

#include "raster/PixelSource.h"

class Action;

class ProcessActionAdapter : public PixelSource {
 public:
  explicit ProcessActionAdapter(std::shared_ptr<Action> action);
  const std::shared_ptr<Action>& action() const { return action_; }

  void getRGBAPixel(RGBAPixel* pixels, int x, int y, int count) override;
  void getCMYKAPixel(CMYKAPixel* pixels, int x, int y, int count) override;
  // The step's answers: those of the source image.
  double dpi() override;
  int width() override;
  int height() override;
  bool isCMYKA() override;

 private:
  std::shared_ptr<Action> action_;
};
