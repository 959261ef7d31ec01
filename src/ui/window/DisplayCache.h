#pragma once
// Layers of a document rendered outside any window into a bitmap of their
// own that fits a requested size: layer icons, window miniatures, drag
// images, the layer pasteboard's TIFF, the navigator and the flattened image
// the document writers export. Composited with the screen image's machinery
// but without anything that belongs to the screen (selections, frames,
// knobs, fading).
//
// Caching styles: 0 the group's bounding box, never enlarged; 1 the
// context's canvas, never enlarged; 2 the group's bounding box, enlarged
// to fit. The array form always renders the union of its elements' boxes.
//
// While it renders, the cache is the layer tree's drawing context. An empty
// source (no width or no height) renders nothing: a 0 × 0 cache without a
// bitmap. Main thread only.
#include <QImage>
#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include <cstdint>
#include <memory>
#include <vector>

#include "document/documents/DocumentQuery.h"
#include "document/layers/LayerContext.h"
#include "raster/HVAffineTransform.h"

class Context;
class HVBitmap;
class HVDisplayBitmap;
class LayerGroup;
class QPainter;

class DisplayCache : public DocumentQuery, public LayerContext {
 public:
  // The group form; renders at once. The context may be null: every layer
  // of the group is drawn then.
  DisplayCache(QSizeF targetSize, std::shared_ptr<LayerGroup> group, DocumentQuery* context, bool alpha,
               bool interpolate, int cachingStyle);
  // The group form without alpha and interpolation, at style 1.
  DisplayCache(QSizeF targetSize, std::shared_ptr<LayerGroup> group, DocumentQuery* context);
  // The array form (index 0 ends on top); renders at once.
  DisplayCache(QSizeF targetSize, GroupObjectList layers, DocumentQuery* context, bool alpha, bool interpolate,
               int cachingStyle);
  ~DisplayCache() override;
  // The renderer an application environment answers LayerEnvironment's
  // renderLayers with: a single layer group in the group form, anything
  // else in the array form; transparent ground, no view. Null when empty.
  static QImage renderLayers(const GroupObjectList& objects, QSizeF targetSize, int cachingStyle);
  DisplayCache(const DisplayCache&) = delete;
  DisplayCache& operator=(const DisplayCache&) = delete;

  // Renders again, reusing the bitmap while the rendered size stays the same.
  void recache();
  void setCachingStyle(int style) { style_ = style; }
  void setUseAlpha(bool alpha) { alpha_ = alpha; }

  QSizeF cacheSize() const { return size_; }
  // The pixels as an 8-bit RGBA bitmap over the cache's memory; null for an
  // empty rendering. The bitmap keeps the memory alive.
  std::shared_ptr<HVBitmap> bitmap() const;
  // A copy of the pixels as a Qt image; null for an empty rendering.
  QImage image() const;
  std::vector<uint8_t> TIFFRepresentationUsingCompression(int compression, float factor, QSizeF size) const;
  std::vector<uint8_t> TIFFRepresentation() const;
  // Draws the pixels with their bottom-left corner at the point of the
  // painter's (y-down) coordinates, that is the image spans up from it.
  void drawAt(QPainter& painter, QPointF point) const;
  const HVAffineTransform& transform() const { return transform_; }

  // The layer tree's drawing context.
  Document* document() const override;
  DocumentQuery* viewController() override { return this; }
  const GroupObjectList& selectedLayers() const override { return none_; }
  void notifyMayChange() override {}
  void makeActive(const GroupObjectList&) override {}
  QRectF visibleRect() const override { return source_; }
  // The context's visible layers; without a context, every layer of the group.
  const GroupObjectList& activeLayers() const override;
  void layerDisplayCallback(Layer& layer) override;

 private:
  QRectF sourceRectangle() const;

  HVAffineTransform transform_;
  std::shared_ptr<HVDisplayBitmap> bitmap_;
  std::shared_ptr<LayerGroup> root_;
  GroupObjectList layers_;
  int style_ = 1;
  DocumentQuery* context_ = nullptr;  // not owned: the view outlives the caches it makes
  QSizeF size_;
  QSizeF reqSize_;
  bool prop_ = true;
  bool alpha_ = false;
  bool interp_ = false;
  QRectF source_;
  mutable GroupObjectList active_;
  GroupObjectList none_;
};
