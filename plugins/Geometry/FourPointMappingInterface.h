#pragma once
// The four-point panel: four source points and their destinations, typed
// or clicked in the document one after the other, and a button that makes
// the destination an axis-parallel rectangle.
#include "PointMatrix.h"
#include "engine/modules/Interface.h"

#include <QMetaObject>
#include <QObject>

class FourPointMappingInterface : public Interface {
 public:
  // The button may outlive the panel in the host's windows.
  ~FourPointMappingInterface() override { QObject::disconnect(rectangular); }

  void modifyDataToReflectDefaults(EngineData& data) const override;
  void updateToReflectEngineData(const EngineData& data) override { coordinateMatrix.show(data); }
  void modifyDataToReflectSettings(EngineData& data) override { coordinateMatrix.store(data); }
  void customMouseDown(NSPoint point, Layer* layer, Document*) override { coordinateMatrix.click(point, layer); }

  // The two destination points of smallest U take their mean U, the other
  // two theirs; the same for V.
  void forceDestinationRectangular();

  PointMatrix coordinateMatrix{4};
  QMetaObject::Connection rectangular;  // set by the nib
};
