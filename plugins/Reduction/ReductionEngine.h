#pragma once
// What the two colour reductions share: a new bitmap of exactly the
// source's layout, the palette, and the mapping pass that reads each row,
// replaces each colour by its nearest palette entry (for CMYK the C, M and
// Y samples, K and alpha kept) and writes it.
#include "engine/core/LayerModifierEngine.h"
#include "raster/PixelRow.h"

#include <array>
#include <vector>

class ReductionEngine : public LayerModifierEngine {
 public:
  void preLaunchMainThread() override;

 protected:
  // R, G, B of each pixel become those of the palette entry 0 … colors_ − 1
  // with the smallest squared error, the first on ties; alpha stays.
  void posterizeRow(RGBAPixel* pixels, int count) const;
  // Row y of the source as RGBA; for CMYK its C, M, Y and alpha stand in the
  // R, G, B and alpha places, and the CMYKA row is kept in cmyka_.
  void readRow(int y);
  // Maps one row; the base searches the palette with posterizeRow.
  virtual void mapRow(RGBAPixel* pixels, int count) { posterizeRow(pixels, count); }
  // Every row through mapRow into the new bitmap, stopping when stopped;
  // progress runs from phase over span.
  void mapRows(double phase, double span);

  std::array<RGBAPixel, 257> palette_{};  // black until filled; alpha unused
  int colors_ = 1;                          // entries in use, 1 … 256
  std::vector<RGBAPixel> rgba_;
  std::vector<CMYKAPixel> cmyka_;
};
