#pragma once
// The mask of one painting run on one layer. Every brush step stamps the
// footprint into the inherited blank coverage map, by maximum or by airbrush,
// and grows the process area (the pixels the step's action must redo). Spans
// are the coverage through the intensity table, lowered to an optional
// template mask (the selection), so painting never reaches past it.
//
// Stamping and reading happen on one thread, step after step; nothing is
// locked.
#include "document/masks/BitmapMask.h"

#include <cstdint>
#include <memory>
#include <vector>

class MutableIntensityMap;

class BrushMask : public BitmapMask {
 public:
  using Footprint = std::vector<unsigned char>;

  // Bounds as for a blank BitmapMask; a 1 × 1 footprint of 255, airbrush
  // off at density 0.5, and an empty process area.
  BrushMask(int x, int y, int width, int height);
  ~BrushMask() override;

  // The coverage map (zero, once), then the template's set-up.
  void setUpMask() override;

  // The mask that limits the coverage; null for none. The mask itself is
  // refused (its spans would ask themselves forever). One set after
  // setUpMask is set up at once.
  void setTemplate(std::shared_ptr<Mask> mask);

  // width × height bytes, row 0 at the bottom. Data shorter than that, or a
  // size below 1 × 1, is refused and the current footprint stays.
  void setBrushData(std::shared_ptr<const Footprint> data, int width, int height);
  const unsigned char* brushData() const { return brushMap_; }
  int brushWidth() const { return brushWidth_; }
  int brushHeight() const { return brushHeight_; }

  void setIsAirbrushMode(bool flag) { airbrush_ = flag; }
  bool isAirbrushMode() const { return airbrush_; }
  void setAirbrushDensity(double density) { density_ = density; }
  double airbrushDensity() const { return density_; }

  // Empties the touched rectangle: minima 2^30, maxima −2^30.
  void resetProcessArea();
  // The rectangle touched by stamps since the last reset, inclusive, not
  // clipped to the mask.
  int processMinX() const override { return processMinX_; }
  int processMinY() const override { return processMinY_; }
  int processMaxX() const override { return processMaxX_; }
  int processMaxY() const override { return processMaxY_; }

  // Stamps the footprint centred on layer pixel (x, y): lower-left corner
  // (x − W / 2, y − H / 2). A stamp before setUpMask makes the coverage map
  // first, so no stamp of a run is lost.
  void compositeAt(int x, int y);

  void getSpan(unsigned char* buffer, int x, int y, int count) const override;
  // Combines the template-limited weights, as getSpan answers them.
  void addSpan(unsigned char* buffer, int x, int y, int count) const override;

  // The footprint as an 8-bit grey-with-alpha TIFF (LZW), both samples the
  // footprint's value, its row 0 at the image's bottom. A diagnostic view.
  std::vector<uint8_t> TIFFRepresentation() const;

 private:
  // Makes the coverage map when there is none yet.
  MutableIntensityMap* coverage();

  std::shared_ptr<const Footprint> brushData_;
  const unsigned char* brushMap_ = nullptr;  // the bytes of brushData_
  std::shared_ptr<Mask> template_;
  MutableIntensityMap* coverage_ = nullptr;  // map_, once made
  bool airbrush_ = false;
  double density_ = 0.5;
  int brushWidth_ = 1;
  int brushHeight_ = 1;
  int processMinX_ = 0;
  int processMinY_ = 0;
  int processMaxX_ = 0;
  int processMaxY_ = 0;
};
