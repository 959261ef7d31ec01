#pragma once
// The per-pixel weight, 0 (keep the layer's pixel) to 255 (take the
// result), with which an operation's result replaces a layer's pixels, read
// row span by row span. Coordinates are layer pixels, rows counted from the
// bottom; bounds are inclusive and empty when a minimum exceeds its maximum.
//
// Mask itself is the full mask: one constant weight inside its bounds, 0
// outside. Its kinds (MaskGroup, BitmapMask, ...) override the spans.
// Spans write exactly count bytes and allocate nothing.
//
// A mask is built on the main thread, set up (setUpMask) and then read by one
// worker; nothing is locked.
#include <memory>
#include <vector>

class Mask : public std::enable_shared_from_this<Mask> {
 public:
  // Bounds x .. x + width - 1, y .. y + height - 1; combine type add,
  // intensity 1.0, no distance labels.
  Mask(int x, int y, int width, int height);
  virtual ~Mask() = default;
  Mask(const Mask&) = delete;
  Mask& operator=(const Mask&) = delete;

  // Only a plain Mask (a whole-layer run without selection) is full; every
  // kind answers false, whatever its weights.
  bool isFullMask() const;
  // Prepares the mask; sent once before the first span is read.
  virtual void setUpMask() {}

  virtual int minX() const { return minX_; }
  virtual int minY() const { return minY_; }
  virtual int maxX() const { return maxX_; }
  virtual int maxY() const { return maxY_; }
  // The rectangle an operation must process: the bounds unless a kind narrows it.
  virtual int processMinX() const { return minX(); }
  virtual int processMinY() const { return minY(); }
  virtual int processMaxX() const { return maxX(); }
  virtual int processMaxY() const { return maxY(); }

  // Intensity 0 .. 1 (values outside are clamped): weight v becomes
  // round(v × intensity).
  void setIntensity(double intensity);
  double intensity() const { return intensity_ / 255.0; }
  // How the mask combines into a span: 0 add, 1 subtract, 2 intersect; any
  // other value combines nothing.
  void setMarqueeType(int type) { marqueeType_ = type; }
  int marqueeType() const { return marqueeType_; }

  // Weights of (x .. x + count - 1, y) into buffer; 0 outside the mask.
  virtual void getSpan(unsigned char* buffer, int x, int y, int count) const;
  // Combines this mask's weights of the same pixels into buffer by the
  // combine type: add maximum, subtract clamped difference, intersect
  // minimum and 0 wherever this mask is not.
  virtual void addSpan(unsigned char* buffer, int x, int y, int count) const;
  // Whether every weight between the columns (rows), inclusive, is 0.
  bool isZeroRow(int row, int firstColumn, int lastColumn) const;
  bool isZeroCol(int column, int firstRow, int lastRow) const;

  // Distance labels (Mask+DistanceLabels.cpp): per pixel 0 without coverage,
  // else the chamfer distance to the nearest uncovered pixel of the bounds,
  // 17 units a pixel. Computed once, on demand, after setUpMask; accuracy
  // 0 .. 3 chooses 4, 8, 16 or 32 moves.
  void createDistanceLabelsWithAccuracy(int accuracy);
  int distanceLabelMinimum() const { return 0; }
  int distanceLabelMaximum() const { return labelMaximum_; }
  double distanceLabelScale() const { return 17.0; }
  // count labels of row y from column x; 0 outside the bounds.
  void getDistanceLabels(int* buffer, int x, int y, int count) const;

 protected:
  // The weight of a fully covered pixel after the intensity table.
  unsigned char fullWeight() const { return static_cast<unsigned char>(transfer_[255]); }

  int minX_;
  int maxX_;
  int minY_;
  int maxY_;
  int transfer_[256];  // weight v becomes transfer_[v]
  int intensity_ = 255;
  int marqueeType_ = 0;

 private:
  std::unique_ptr<std::vector<int>> labelData_;  // null until computed
  int* labels_ = nullptr;                        // entry of (minX, minY) inside labelData_
  int labelMaximum_ = 0;
  int labelsPerRow_ = 0;
};
