#pragma once
// What the brush tool asks of the brush pane: the brush it paints with now.
// The pane installs itself; without one the tool paints with a round brush
// of the palette's brush width.
#include <memory>

class BrushShape;

class BrushShapeSource {
 public:
  virtual ~BrushShapeSource() = default;
  // The current brush; the tool sets its airbrush mode before painting.
  virtual std::shared_ptr<BrushShape> brushShape() const = 0;

  static void install(BrushShapeSource* source);  // not retained; nil removes it
  static BrushShapeSource* installed();
};
