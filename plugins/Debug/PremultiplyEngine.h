#pragma once
// Multiplies the colour samples of the layer's stored bitmap by alpha, or
// divides alpha out of them, into a new bitmap that replaces the layer's
// under one undo entry. Only 8-bit meshed bitmaps of four samples with
// alpha are served; any other layer is left alone and nothing is recorded.
#include "engine/core/LayerModifierEngine.h"

class PremultiplyEngine : public LayerModifierEngine {
 public:
  bool initWithEngineData(const EngineData& data) override;
  void preLaunchMainThread() override;
  void runEngine() override;

  // One memory row of `count` pixels: 255 copies, 0 clears, otherwise
  // c × a / 255 or c × 255 / a (towards zero; a quotient above 255, from a
  // sample above its alpha, is stored as 255).
  static void premultiplyRow(const uint8_t* from, uint8_t* to, int count, bool multiply);

 private:
  bool multiply_ = false;
};
