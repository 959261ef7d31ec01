/*
 * Keeps the one clone source in a static shared by all panels and lets the mouse and deselection
 * hooks change it. A custom press ends in pickSource, which stores the layer and the point and
 * drops the old destination; setDestinationPoint then marks the pair as complete until the next
 * pick.
 */
#include "CloningInterface.h"

#include "BasicParameters.h"
#include "document/layers/Layer.h"
#include "platform/ClassRegistry.h"

OV_REGISTER_CLASS(CloningInterface, Interface)
OV_REGISTER_NIB("Cloning.nib", buildParameterRowsNib)

namespace {

struct CloneSource {
  std::shared_ptr<Layer> layer;
  NSPoint source{0, 0};
  NSPoint destination{0, 0};
  bool hasDestination = false;
};

CloneSource& cloneSource() {
  static CloneSource s;
  return s;
}

}  // namespace

const ParameterTable& CloningInterface::parameters() const { return cloning::parameters(); }

std::vector<ParameterRowsInterface::Choice> CloningInterface::choices() const {
  // Tags are the flag's value: 0 restarts, 1 keeps the offset.
  return {{cloning::fixedOffsetKey, "Source offset", {"Restart at the source with each stroke", "Fixed across strokes"}}};
}

void CloningInterface::classCustomMouseDown(NSPoint point, Layer* layer, Document*) const { pickSource(point, layer); }

void CloningInterface::customMouseDown(NSPoint point, Layer* layer, Document*) { pickSource(point, layer); }

void CloningInterface::interfaceDeselected() const { forgetSource(); }

void CloningInterface::pickSource(NSPoint point, Layer* layer) {
  CloneSource& s = cloneSource();
  // Cleared before the layer is looked at, so even a press over no layer ends the old offset.
  s.hasDestination = false;
  // A layer that no shared_ptr owns gives null here, as a null layer does.
  s.layer = layer ? std::dynamic_pointer_cast<Layer>(layer->weak_from_this().lock()) : nullptr;
  if (!s.layer) return;
  // The document point goes back through the layer's transform: on a layer moved by (10, 20), a
  // press at (15, 25) stores (5, 5).
  const QPointF p = s.layer->transform().inverseTransform().transformPoint(QPointF(point.x, point.y));
  s.source = NSPoint{float(p.x()), float(p.y())};
}

// Only the layer is released; the points and hasDestination keep their values, so test sourceLayer
// before using them.
void CloningInterface::forgetSource() { cloneSource().layer.reset(); }
std::shared_ptr<Layer> CloningInterface::sourceLayer() { return cloneSource().layer; }
NSPoint CloningInterface::sourcePoint() { return cloneSource().source; }
NSPoint CloningInterface::destinationPoint() { return cloneSource().destination; }

void CloningInterface::setDestinationPoint(NSPoint point) {
  cloneSource().destination = point;
  cloneSource().hasDestination = true;
}

bool CloningInterface::hasDestinationPoint() { return cloneSource().hasDestination; }
