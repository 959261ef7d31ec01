#pragma once
// What a job asks of the document view it was started from (its "context"):
// the layer to process and the settings a selection it makes gets. The
// windows implement it; a window forwards to its view.
#include <memory>

#include "document/documents/DocumentQuery.h"

class Layer;
class Marquee;

class Context : public DocumentQuery {
 public:
  // The view's main layer, or its topmost active layer when no main layer
  // is set; null when the view shows none.
  virtual std::shared_ptr<Layer> toProcessLayer() = 0;
  // A selection a job made, before it is added: the view has the marquee
  // inspector apply its current settings (outline width, smoothing,
  // intensity, outline or area). Without such an inspector it stays as made.
  virtual void modifySelectionAccordingToSettings(Marquee&) {}
};
