#pragma once
// The crop modifier: removes bands of the given widths at the four edges of
// the main layer, or adds bands of the background colour where a margin is
// negative, keeping the remaining pixels where they were in the document.
// The crop tool finds the class by its name and builds its data here.
#include "engine/core/CropEngineClass.h"
#include "engine/core/LayerModifierEngine.h"
#include "kit/HVMeasurementUnit.h"
#include "platform/Color.h"

class CropEngine : public LayerModifierEngine, public CropEngineClass {
 public:
  std::shared_ptr<EngineData> cropEngineDataForLayer(Layer& layer, const QRectF& cropFrame) override;

  bool initWithEngineData(const EngineData& data) override;
  void preLaunchMainThread() override;
  void runEngine() override;

 protected:
  void placeLayer() override;

 private:
  HVMeasurementUnit left_{0.0, HVMeasurementUnit::point};
  HVMeasurementUnit right_{0.0, HVMeasurementUnit::point};
  HVMeasurementUnit top_{0.0, HVMeasurementUnit::point};
  HVMeasurementUnit bottom_{0.0, HVMeasurementUnit::point};
  Color background_;
  int leftN_ = 0, rightN_ = 0, topN_ = 0, bottomN_ = 0;  // the margins in pixels
  bool cleared_ = false;  // the result starts as the background everywhere
};
