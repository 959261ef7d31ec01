#pragma once
// What a document view tells the selections it draws: which selections it
// shows (active) and which are selected in its list, and the chosen tool.
// Views implement it beside DocumentQuery; a context without it shows every
// active selection and highlights none.
#include "document/documents/DocumentQuery.h"

class MarqueeQuery {
 public:
  static constexpr int kBezierTool = 3;

  virtual ~MarqueeQuery() = default;
  virtual const GroupObjectList& activeMarquees() const = 0;
  virtual const GroupObjectList& selectedMarquees() const = 0;
  virtual int selectedTool() const = 0;  // 0 rectangle, 1 ellipse, 3 Bezier, 5 star, ...
};

class Context;
class MarqueeGroup;

// The selections a context shows: its own answer, or for a window its
// view's; a context that says nothing shows every active selection of root.
GroupObjectList shownMarquees(Context& context, const MarqueeGroup& root);
