#pragma once
// The height field lit as a relief by one far light (ambient and Lambert
// terms): the shaded relief in grey, or a mask of how much brighter (light
// mask) or darker (shadow mask) each pixel is than a flat surface.
#include <cstdint>
#include <vector>

#include "engine/core/Action.h"

class LightingAction : public Action {
 public:
  bool rowsAreIndependent() const override { return true; }
  void initWithEngineData(const std::shared_ptr<ActionData>& data) override;
  void preLaunchMainThread() override;
  void getRGBAPixel(RGBAPixel* pixels, int x, int y, int count) override;
  void getCMYKAPixel(CMYKAPixel* pixels, int x, int y, int count) override;
  void postEndMainThread() override;

  double ambientLight() const { return ambient; }
  double diffuseLight() const { return diffuse; }
  double flatLevel() const { return level; }
  double reliefScale() const { return scale; }

 private:
  template <class Pixel>
  void light(Pixel* pixels, int x, int y, int count);
  // The brightness for a height gradient.
  double brightness(int gx, int gy) const;

  int type = 0;
  double azimuth = 0, elevation = 0;
  double lx = 0, ly = 0, lz = 1;
  double level = 1, ambient = 0, diffuse = 1, scale = 1;
  std::vector<uint8_t> heights, row;
};
