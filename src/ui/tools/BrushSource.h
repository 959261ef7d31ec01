#pragma once
// What the painting tools ask of the brush they paint with: a new shape
// for each stroke and whether it sprays. The brush pane answers it once it
// has registered; before that there is no current source and the tools
// fall back to their own default.
#include <memory>

class BrushShape;

class BrushSource {
 public:
  virtual ~BrushSource() = default;

  // A new shape owned by the caller, with the airbrush density applied when
  // airbrushing; nil when no brush can be made (no brush file chosen).
  virtual std::unique_ptr<BrushShape> brushShape() = 0;
  virtual bool isAirbrushMode() const = 0;
  // A size picked in a tool palette: back to a brush that has a size.
  virtual void resetToResizableBrush() = 0;

  static BrushSource* current() { return slot(); }
  static void setCurrent(BrushSource* source) { slot() = source; }

 private:
  static BrushSource*& slot() {
    static BrushSource* source = nullptr;  // not owned
    return source;
  }
};
