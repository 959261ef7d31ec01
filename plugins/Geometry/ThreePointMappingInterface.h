#pragma once
// The three-point panel: three source points and their destinations, typed
// or clicked in the document one after the other.
#include "PointMatrix.h"
#include "engine/modules/Interface.h"

class ThreePointMappingInterface : public Interface {
 public:
  void modifyDataToReflectDefaults(EngineData& data) const override;
  void updateToReflectEngineData(const EngineData& data) override { coordinateMatrix.show(data); }
  void modifyDataToReflectSettings(EngineData& data) override { coordinateMatrix.store(data); }
  void customMouseDown(NSPoint point, Layer* layer, Document*) override { coordinateMatrix.click(point, layer); }

  PointMatrix coordinateMatrix{3};
};
