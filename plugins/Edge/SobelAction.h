#pragma once
// Edge detection by the brightness gradient of an s × s window: the
// horizontal and vertical differences weighted by the class's window
// weights, each divided by the norm, the vector's length scaled and drawn
// as dark lines on white or as the opacity of white. Prewitt and Abdou
// differ only in the weights.
#include "EdgeWindow.h"
#include "engine/core/Action.h"
#include "kit/HVMeasurementUnit.h"

#include <cstdint>
#include <vector>

class SobelAction : public Action {
 public:
  bool rowsAreIndependent() const override { return true; }
  void initWithEngineData(const std::shared_ptr<ActionData>& data) override;
  // Fixes the window and its weights, puts a row cache in front of the
  // source and allocates the window buffers.
  void preLaunchMainThread() override;
  void getRGBAPixel(RGBAPixel* pixels, int x, int y, int count) override;
  void getCMYKAPixel(CMYKAPixel* pixels, int x, int y, int count) override;
  void postEndMainThread() override;

 protected:
  // The weight of window row i for gx (w_x) and of column j for gy (w_y),
  // with di = |i − s2|, dj = |j − s2|, r = (s + 1) / 2.
  virtual int horizontalWeight(int di, int /*dj*/, int r) const { return r - di; }
  virtual int verticalWeight(int /*di*/, int dj, int r) const { return r - dj; }

 private:
  template <int P>
  void gradient(uint8_t* pixels, int x, int y, int count);

  HVMeasurementUnit size{0.0, HVMeasurementUnit::point};
  double scale = 0;
  bool alpha = false;
  int s = 3, s2 = 1;
  int norm = 1;
  edge::WindowRows window_;
  std::vector<int> wx_, wy_;     // s × s, row i after row
  std::vector<int> grey_;        // s rows of the span's grey values
};

class PrewittAction : public SobelAction {
 protected:
  int horizontalWeight(int, int, int) const override { return 1; }
  int verticalWeight(int, int, int) const override { return 1; }
};

class AbdouAction : public SobelAction {
 protected:
  int horizontalWeight(int di, int dj, int) const override { return di < dj ? di : dj; }
  int verticalWeight(int di, int dj, int) const override { return di < dj ? di : dj; }
};
