#pragma once
// The colour table of a texture action: the spread from "Palette" sampled
// at N evenly spaced locations, once per run, in the pixel kind of the
// source. Per pixel an action only looks an entry up.
#include <memory>
#include <vector>

#include "engine/numerics/HVColorSpread.h"
#include "raster/PixelRow.h"

class PlistValue;

class TexturePalette {
 public:
  // The spread of a parameter dictionary; nil or no stops give a spread
  // without stops, whose every entry is transparent black.
  void setSpreadDictionary(const PlistValue& dictionary);
  // Fills the table that matches the pixel kind with n entries.
  void fill(int n, bool cmyka);

  int size() const { return n_; }
  // Entry i, i clamped into the table.
  const RGBAPixel& rgba(int i) const { return rgbaPalette[size_t(clamp(i))]; }
  const CMYKAPixel& cmyka(int i) const { return cmykaPalette[size_t(clamp(i))]; }
  template <class Pixel>
  const Pixel* table() const;

  std::shared_ptr<HVColorSpread> spread;
  std::vector<RGBAPixel> rgbaPalette;
  std::vector<CMYKAPixel> cmykaPalette;

 private:
  int clamp(int i) const { return i < 0 ? 0 : i >= n_ ? n_ - 1 : i; }
  int n_ = 0;
};

template <>
inline const RGBAPixel* TexturePalette::table<RGBAPixel>() const {
  return rgbaPalette.data();
}
template <>
inline const CMYKAPixel* TexturePalette::table<CMYKAPixel>() const {
  return cmykaPalette.data();
}
