#pragma once
// The class side of the crop engine, which a plug-in registers under the
// name "CropEngine": the application finds it by that name and does without
// cropping while no such class is loaded.
#include <QRectF>

#include <memory>

class EngineData;
class Layer;

class CropEngineClass {
 public:
  virtual ~CropEngineClass() = default;
  // Data for cropping the document to the frame (document points): the
  // amounts to remove on the left, right, bottom and top, each between the
  // frame and the layer's bounding box.
  virtual std::shared_ptr<EngineData> cropEngineDataForLayer(Layer& layer, const QRectF& cropFrame) = 0;
};
