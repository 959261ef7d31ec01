#pragma once
// Ordered dithering: every channel is reduced to `levels` evenly spaced
// levels by comparing its position between two levels with a threshold from
// a matrix tiled over the layer. Each channel has a matrix of its own (in
// CMYKA images R, G, B serve C, M, Y). Subclasses choose the matrices
// through the size and build hooks; this class builds the 16 × 16 recursive
// ordered matrix for every channel.
#include <array>
#include <vector>

#include "engine/core/Action.h"

// Fills a square of side 2^depth (rows `stride` apart) with the recursive
// ordered thresholds for a matrix of 2^bits values.
void regular(int* matrix, int depth, int bits, int stride);
// Adds value to every element of a square block.
void add(int* matrix, int side, int value, int stride);

class RegularDitherAction : public Action {
 public:
  bool rowsAreIndependent() const override { return true; }
  enum Channel { R, G, B, K, A, kChannels };

  void initWithEngineData(const std::shared_ptr<ActionData>& data) override;
  void preLaunchExecThread() override;
  void postEndExecThread() override;
  void getRGBAPixel(RGBAPixel* pixels, int x, int y, int count) override;
  void getCMYKAPixel(CMYKAPixel* pixels, int x, int y, int count) override;

  virtual int halftoneWidth() { return 16; }
  virtual int halftoneHeight() { return 16; }
  virtual int halftoneWidthR() { return halftoneWidth(); }
  virtual int halftoneWidthG() { return halftoneWidth(); }
  virtual int halftoneWidthB() { return halftoneWidth(); }
  virtual int halftoneWidthK() { return halftoneWidth(); }
  virtual int halftoneWidthA() { return halftoneWidth(); }
  virtual int halftoneHeightR() { return halftoneHeight(); }
  virtual int halftoneHeightG() { return halftoneHeight(); }
  virtual int halftoneHeightB() { return halftoneHeight(); }
  virtual int halftoneHeightK() { return halftoneHeight(); }
  virtual int halftoneHeightA() { return halftoneHeight(); }
  virtual void buildMatrix(int* matrix);
  virtual void buildMatrixR(int* matrix) { buildMatrix(matrix); }
  virtual void buildMatrixG(int* matrix) { buildMatrix(matrix); }
  virtual void buildMatrixB(int* matrix) { buildMatrix(matrix); }
  virtual void buildMatrixK(int* matrix) { buildMatrix(matrix); }
  virtual void buildMatrixA(int* matrix) { buildMatrix(matrix); }

  int levelCount() const { return levels; }
  // The level tables, valid after preLaunchExecThread.
  int lowOf(int v) const { return low[v]; }
  int highOf(int v) const { return high[v]; }
  int indexOf(int v) const { return index[v]; }
  // A channel's matrix, row by row.
  const std::vector<int>& matrixOf(Channel c) const { return matrix[c]; }
  int matrixWidth(Channel c) const { return halftoneWidths[c]; }
  int matrixHeight(Channel c) const { return halftoneHeights[c]; }

 protected:
  // The level for a channel value against a threshold.
  int dither(int v, int threshold) const { return threshold < index[v] ? high[v] : low[v]; }

  int levels = 2;
  std::array<int, 256> low{}, high{}, index{};
  std::array<int, kChannels> halftoneWidths{}, halftoneHeights{};
  std::array<std::vector<int>, kChannels> matrix;

 private:
  void buildLevelTables();
  template <int P, class Pixel>
  void ditherRow(Pixel* pixels, int x, int y, int count);
};
