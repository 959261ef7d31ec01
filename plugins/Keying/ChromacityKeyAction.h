#pragma once
// A chroma keyer for RGB layers: pixels whose chroma lies in a wedge around
// the key colour's direction become transparent, fully near the direction
// and gradually towards the wedge's edges, and lose the key colour's share.
// Greys and other hues stay. Integer arithmetic per pixel; the constants
// are made once a run on the main thread. CMYKA rows are left as they are.
#include "engine/core/Action.h"
#include "platform/Color.h"

class ChromacityKeyAction : public Action {
 public:
  bool rowsAreIndependent() const override { return true; }
  void initWithEngineData(const std::shared_ptr<ActionData>& data) override;
  void preLaunchMainThread() override;
  void getRGBAPixel(RGBAPixel* pixels, int x, int y, int count) override;
  void getCMYKAPixel(CMYKAPixel* pixels, int x, int y, int count) override;

  // The angles after the limits, in radians.
  double suppressionAngle() const { return suppressionAngle_; }
  double acceptanceAngle() const { return acceptanceAngle_; }
  int kScale() const { return kScale_; }

  // The tolerance and acceptance angles, in degrees, for the tolerance and
  // fade given: each at least 0.5 (NaN too), their sum at most 160 and the
  // tolerance at least 0.5 below the sum.
  struct Angles {
    double tolerance, acceptance;
  };
  static Angles limitAngles(double tolerance, double fade);

 private:
  Color keyColor_;
  double suppressionAngle_ = 0, acceptanceAngle_ = 0;
  int keyR_ = 0, keyG_ = 0, keyB_ = 0;
  int cosP_ = 4096, sinP_ = 0, tanA_ = 0, kScale_ = 1;
};
