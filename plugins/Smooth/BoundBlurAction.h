#pragma once
// A rectangular mean in which every neighbour counts by its selection
// coverage and its alpha, so that nothing from outside the selection bleeds
// in; the result's alpha is the coverage-weighted mean alpha of the window.
#include "engine/core/Action.h"
#include "kit/HVMeasurementUnit.h"

#include <cstdint>
#include <memory>

class BoundBlurAction : public Action {
 public:
  bool rowsAreIndependent() const override { return true; }
  void initWithEngineData(const std::shared_ptr<ActionData>& data) override;
  // Fixes the window for the run, puts a row cache in front of the source
  // and allocates the window buffers.
  void preLaunchExecThread() override;
  void getRGBAPixel(RGBAPixel* pixels, int x, int y, int count) override;
  void getCMYKAPixel(CMYKAPixel* pixels, int x, int y, int count) override;
  void postEndMainThread() override;

 private:
  template <int P>
  void blur(uint8_t* out, uint8_t* window, int x, int y, int count);

  HVMeasurementUnit width{0.0, HVMeasurementUnit::point};
  HVMeasurementUnit height{0.0, HVMeasurementUnit::point};
  int w = 1, h = 1;
  int rowPixels_ = 0;  // pixels of one buffer row: the source's width + w
  // h rows of rowPixels_ pixels each; `row` the coverage bytes of the same.
  std::unique_ptr<uint8_t[]> rgba;
  std::unique_ptr<uint8_t[]> cmyka;
  std::unique_ptr<uint8_t[]> row;
  // Per column of one request: the sums over the h rows.
  std::unique_ptr<int64_t[]> columns_;
};
