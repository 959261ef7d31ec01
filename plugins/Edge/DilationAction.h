#pragma once
// Grey-scale dilation over a structuring element the user shapes
// (rectangle, rounded rectangle, ellipse, diamond), sizes and softens with
// a rim slope: every RGBA channel takes the largest (value − entry) over the
// element, every CMYKA ink the smallest (value + entry), alpha the largest
// (value − entry). Entries are 0 inside and 255 outside the element.
#include "EdgeWindow.h"
#include "engine/core/Action.h"
#include "kit/HVMeasurementUnit.h"

#include <cstdint>
#include <vector>

class DilationAction : public Action {
 public:
  bool rowsAreIndependent() const override { return true; }
  void initWithEngineData(const std::shared_ptr<ActionData>& data) override;
  // Fixes the element for the run, puts a row cache in front of the source
  // and allocates the window buffers.
  void preLaunchExecThread() override;
  void getRGBAPixel(RGBAPixel* pixels, int x, int y, int count) override;
  void getCMYKAPixel(CMYKAPixel* pixels, int x, int y, int count) override;
  void postEndMainThread() override;

  // Fills the element from the shape, sizes and slope.
  void buildStructureElement();
  // xr × yr entries, row k (upwards) after row, for the tests and panels.
  const std::vector<uint8_t>& structureElement() const { return map; }
  int elementWidth() const { return xr; }
  int elementHeight() const { return yr; }

 protected:
  // Erosion is the same walk with the roles of light and dark swapped.
  virtual bool erodes() const { return false; }

 private:
  template <int P, bool Erode>
  void filter(uint8_t* pixels, int x, int y, int count);

  int32_t slopeType = 1, shapeType = 2;
  int xr = 1, yr = 1, xr2 = 0, yr2 = 0;
  double slope = 0;
  bool alpha = false;
  HVMeasurementUnit width{0.0, HVMeasurementUnit::point};
  HVMeasurementUnit height{0.0, HVMeasurementUnit::point};
  edge::WindowRows window_;
  std::vector<uint8_t> map;
  // The element's entries below 255, as (row, column, entry).
  struct Tap {
    int k, j;
    uint8_t e;
  };
  std::vector<Tap> taps_;
  std::vector<uint8_t> acc_;  // the results of one piece of a span
};

class ErosionAction : public DilationAction {
 protected:
  bool erodes() const override { return true; }
};
