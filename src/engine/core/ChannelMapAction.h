#pragma once
// The base of point operations: the result of a pixel depends only on that
// pixel's own channels, one channel at a time. A subclass describes the
// operation as a transfer function of eight channels; it is sampled into
// eight tables once per run and pixels are mapped by lookup.
//
// When the action writes back into the OBitmap it reads, with Copy, All,
// full intensity and no brush, rows skip the general pipeline and the
// bitmap's stored (premultiplied) samples are mapped where they lie.
#include "engine/core/Action.h"

#include <cstdint>

class OBitmap;

class ChannelMapAction : public Action {
 public:
  bool rowsAreIndependent() const override { return true; }
  // A pixel's own channels only.
  int sourceRowReach() const override { return 0; }
  // Sets wantsRow: the result buffer arrives holding the source pixels.
  void initWithEngineData(const std::shared_ptr<ActionData>& data) override;
  // The outputs for red, green, blue, alpha, cyan, magenta, yellow and
  // black, in this order, each 0.0 to 1.0, for the input x in 0.0 to 1.0.
  // The identity here.
  virtual void getTransferFunction(double values[8], double x);

  // Builds the tables and decides whether the in-place path is available.
  void preLaunchExecThread() override;
  void getRGBAPixel(RGBAPixel* pixels, int x, int y, int count) override;
  void getCMYKAPixel(CMYKAPixel* pixels, int x, int y, int count) override;
  // The in-place row when it applies, else the general pipeline.
  void compositeRow(int y) override;

  // In-place span operations on the stored samples of (x .. x + count − 1, y),
  // y from the bottom; only while the in-place path is available. The mask
  // forms blend by one weight a pixel.
  void copyRGBmeshed(int x, int y, int count);
  void copyRGBAmeshed(int x, int y, int count);
  void copyCMYKmeshed(int x, int y, int count);
  void copyCMYKAmeshed(int x, int y, int count);
  void copyRGBmeshed(int x, int y, int count, const unsigned char* mask);
  void copyRGBAmeshed(int x, int y, int count, const unsigned char* mask);
  void copyCMYKmeshed(int x, int y, int count, const unsigned char* mask);
  void copyCMYKAmeshed(int x, int y, int count, const unsigned char* mask);

 protected:
  // Input byte to output byte, 0 to 255.
  int red[256] = {}, green[256] = {}, blue[256] = {}, alpha[256] = {};
  int cyan[256] = {}, magenta[256] = {}, yellow[256] = {}, black[256] = {};
  unsigned char* directData = nullptr;
  bool directAccess = false;
  bool directHasAlpha = false;
  int directBytesPerRow = 0, directBytesPerPixel = 0, directWidth = 0, directHeight = 0;

 private:
  using SpanOperation = void (ChannelMapAction::*)(int, int, int);
  using MaskedSpanOperation = void (ChannelMapAction::*)(int, int, int, const unsigned char*);

  void buildTables();
  void checkDirectAccess();
  unsigned char* samplesAt(int x, int y) const;
  // Whether the row takes every pixel fully selected.
  bool rowIsFullySelected(int y) const;

  // The tables as bytes, in stored-sample order: the colour tables of the
  // bitmap's layout, then alpha.
  uint8_t lookup_[5][256] = {};
  OBitmap* directBitmap_ = nullptr;  // the source; not retained here
  SpanOperation directOperation_ = nullptr;
  MaskedSpanOperation directMaskedOperation_ = nullptr;
  // The unmasked opaque kernel for the processor, chosen once per run.
  void (*opaqueKernel_)(uint8_t* samples, int count, const uint8_t (*tables)[256]) = nullptr;
};
