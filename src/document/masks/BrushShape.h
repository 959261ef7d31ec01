#pragma once
// A brush in points: its size, airbrush mode and density. It renders its
// footprint, a block of 8-bit weights, at a layer's resolution into a
// BrushMask; the kinds (rectangular, elliptic, from a bitmap's alpha) each
// render their own. The base renders nothing.
#include "document/masks/BrushMask.h"
#include "kit/NSGeometry.h"
#include "platform/BitmapImageRep.h"

#include <concepts>
#include <optional>

class BrushShape {
 public:
  BrushShape() = default;
  virtual ~BrushShape() = default;

  void setWidth(double width) { width_ = width; }
  double width() const { return width_; }
  void setHeight(double height) { height_ = height; }
  double height() const { return height_; }
  void setIsAirbrushMode(bool flag) { airbrush_ = flag; }
  bool isAirbrushMode() const { return airbrush_; }
  void setAirbrushDensity(double density) { density_ = density; }
  double airbrushDensity() const { return density_; }

  // The start of a brush run: the shape's density and mode, then the
  // footprint at the layer's resolution.
  template <class Layer>
    requires requires(Layer& layer) {
      { layer.dpi() } -> std::convertible_to<double>;
    }
  void setBrushMask(BrushMask& mask, Layer& layer) const {
    mask.setAirbrushDensity(density_);
    mask.setIsAirbrushMode(airbrush_);
    setBrushMask(mask, static_cast<double>(layer.dpi()));
  }
  // Renders the footprint at dpi and hands it to the mask.
  virtual void setBrushMask(BrushMask& mask, double dpi) const;

  // width × height centred on the point, grown by 2 on every side: the area
  // a stamp there may change on screen.
  NSRect boundingBoxForLocation(NSPoint location) const;
  // A preview of the footprint, never larger than actual size, centred in a
  // planar 8-bit grey-with-alpha bitmap (black, the footprint as alpha) of
  // size.width × size.height points, rounded to pixels. Nothing for a size
  // that rounds below one pixel either way.
  std::optional<BitmapImageRep> imageWithSize(NSSize size) const;

  // No footprint side exceeds this many pixels, however large the brush or
  // the resolution.
  static constexpr int kMaxFootprintSide = 8192;

 protected:
  struct Footprint {
    int width;
    int height;
    double scale;  // pixels per point
  };
  // max(1, round(scale × side)) each way, at most kMaxFootprintSide; a
  // resolution that is not positive and finite has scale 0, hence 1 × 1.
  Footprint footprintFor(double dpi) const;
  // round(v) as a pixel count: 0 for anything below 1 or not a number, at
  // most kMaxFootprintSide.
  static int pixelsFor(double v);

  double width_ = 1.0;
  double height_ = 1.0;
  double density_ = 0.5;
  bool airbrush_ = false;
};
