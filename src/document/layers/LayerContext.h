#pragma once
// What a layer asks of the document view it is placed or drawn in, beyond
// the tree's DocumentQuery: the visible part of the document, the view's
// active layers and its compositing of one layer. The views implement it
// beside DocumentQuery; a layer finds it on a context with dynamic_cast.
#include <QRectF>

#include "document/documents/DocumentQuery.h"

class Layer;

class LayerContext {
 public:
  virtual ~LayerContext() = default;

  // The visible part of the document, in document points.
  virtual QRectF visibleRect() const = 0;
  // The layers the view shows.
  virtual const GroupObjectList& activeLayers() const = 0;
  // Composes the layer into the view's screen bitmap (faded while the layer
  // doesFade, as its alpha mask while it isAlphaMask).
  virtual void layerDisplayCallback(Layer& layer) = 0;
};
