#pragma once
// The median cut's pieces: a sparse histogram of 24-bit colours, in which
// only the (red, green) rows that occur hold their 256 blue counts, and the
// box functions over it. Bounds are inclusive, 0 … 255.
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

// Counts by red, green and blue; a count stops at 65535.
class ColorCube {
 public:
  ColorCube() : rows_(65536) {}
  using Row = std::array<uint16_t, 256>;
  const Row* row(int r, int g) const { return rows_[size_t(r * 256 + g)].get(); }
  // Made, zero-filled, the first time the pair is asked for.
  Row& makeRow(int r, int g);
  void clear();

 private:
  std::vector<std::unique_ptr<Row>> rows_;
};

struct ColorBox {
  int32_t rMin, gMin, bMin, rMax, gMax, bMax;
  int64_t count;  // pixels inside; 64 bits, as a layer may hold more than 2^31
};

int64_t cntArea(const ColorCube& cube, int r0, int g0, int b0, int r1, int g1, int b1);
bool isEmpty(const ColorCube& cube, int r0, int g0, int b0, int r1, int g1, int b1);
bool isUnitBox(const ColorBox& box);
// Tightens the bounds to occupied cells: red, then green, then blue; the count stays.
void shrinkBox(const ColorCube& cube, ColorBox& box);
int64_t boxSize(const ColorBox& box, int weight);
// The first non-unit box of the n, replaced by any later one scoring
// strictly more; −1 when every box is a unit box.
int findLargestBox(const ColorBox* boxes, int n, int weight);
// Splits boxes[index] at the middle of its longest side into itself and boxes[newIndex].
void divideBox(const ColorCube& cube, ColorBox* boxes, int newIndex, int index);
// The count-weighted mean colour of the box (truncated), blended with the
// box's centre by weight / 256.
void getBoxColor(const ColorCube& cube, const ColorBox& box, int* r, int* g, int* b, int weight);
