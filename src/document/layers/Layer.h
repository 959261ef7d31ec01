#pragma once
// One raster layer of a document: an OBitmap placed in document space by the
// transform of its TransformObject base, which maps pixel coordinates (x to
// the right, y up, one unit a pixel) to document points. Besides the pixels
// it keeps the TIFF compression they were read with, a fade counter and an
// alpha-mask flag for the views, and a small cache of icons. It archives
// itself for documents, entry files and the pasteboard, writes and reads the
// per-layer TIFF files of the folder form, and copies itself to a pasteboard
// as TIFF with its position and document, lazily.
//
// Main thread only, except that a running job reads and writes the bitmap's
// pixels between beginAvoidCache and endAvoidCache.
#include <QImage>
#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "document/layers/LayerPlacement.h"
#include "document/objects/TransformObject.h"
#include "platform/Pasteboard.h"
#include "raster/BitmapHolder.h"

class Document;
class HVZone;
class OBitmap;
struct Notification;

// The point that stands for no position given.
extern const QPointF HVCenterPoint;  // (-12345.0, -54321.0)

// Pasteboard types of a copied layer besides its TIFF.
inline const std::string LayerPositionType = "LayerPositionType";
inline const std::string LayerDocumentType = "LayerDocumentType";

// What the layer inspector shows and the new-layer dialog starts from.
struct LayerInfo {
  uint8_t fade = 0;  // the low byte of the counter
  uint8_t alphaMask = 0;
  uint8_t hasAlpha = 0;
  uint8_t isPlanar = 0;
  QRectF boundingBox;  // document points
  std::string colorSpaceName;
  int compression = 0;  // the bitmap's
  double dpi = 0;
  float compressionFactor = 0;  // the bitmap's
  unsigned bitsPerSample = 0;
  unsigned samplesPerPixel = 0;
  unsigned bytesPerRow = 0;
  unsigned bytesPerPlane = 0;  // bytes per row × pixels high
  unsigned pixelsWide = 0;
  unsigned pixelsHigh = 0;
};

class Layer : public TransformObject, public BitmapHolder {
 public:
  // No bitmap yet (for archives): identity transform, compression LZW (5)
  // with factor 10.0, then setup.
  Layer();
  // A layer that is still the pasteboard's promise writes its data first.
  ~Layer() override;

  // A layer showing the bitmap, or one made from the image's pixels when
  // the bitmap is null; empty with neither or with a bitmap without pixels.
  // A centre of HVCenterPoint places the layer in the middle of the active
  // view when that shows the document, else of the document's bounding box.
  // The name is "<document name's last component> - <layers + 1>".
  static std::shared_ptr<Layer> initWithBitmap(std::shared_ptr<OBitmap> bitmap, Document* document, QPointF center,
                                               const QImage& representation);
  static std::shared_ptr<Layer> initWithBitmap(std::shared_ptr<OBitmap> bitmap, Document* document, QPointF center);
  static std::shared_ptr<Layer> initWithBitmap(std::shared_ptr<OBitmap> bitmap, Document* document);

  // Display state and icon cache back to their start (also after reading).
  void setup();
  // Anchors the bitmap so that its size in points is centred on the size.
  void centerForDocSize(QSizeF size) override;

  // A copy without a parent: the same placement, name and settings over a
  // copy of the pixels, with an empty icon cache.
  std::shared_ptr<GroupObject> copy() const override;

  // Pixels (BitmapHolder).
  std::shared_ptr<OBitmap> bitmap() const override { return bitmap_; }
  // Takes the bitmap (null is ignored) with its compression and factor,
  // drops the icons and tells the parent group to recalc.
  void assignNewBitmap(std::shared_ptr<OBitmap> bitmap) override;
  HVAffineTransform currentTransform() const override { return transform(); }
  void setTransform(const HVAffineTransform& transform) override { TransformObject::setTransform(transform); }

  // Geometry.
  QRectF untransformedBoundingBox() const override;  // (0, 0, pixels wide, pixels high)
  // 72 / sqrt|determinant|; 72 for a transform that flattens the layer.
  double dpi() const;
  void setDpi(double dpi);  // the bitmap's size in points; the transform stays
  // The pixel size, resolution and transform selections render against;
  // 0 × 0 without a bitmap.
  LayerPlacement placement() const;
  int memorySize() const override;  // bits per pixel × pixels / 8
  bool isTransparent() const;  // the bitmap has alpha
  std::string description() const override;  // "%d * %d, %d bps"

  // The TIFF settings for saving.
  void setCompression(int compression) { compression_ = compression; }
  int compression() const { return compression_; }
  void setQFactor(float factor) { qFactor_ = factor; }
  float qFactor() const { return qFactor_; }

  // The image the layer was made from when it was not a bitmap; null else.
  const QImage& originalRepresentation() const { return originalRepresentation_; }

  // The owning document; not retained.
  Document* document() const { return document_; }
  void reassignToDocument(Document* document) { document_ = document; }

  // Display state: the views fade the layer while the counter is above 0
  // and draw its alpha as a mask while the flag is set.
  void resetFade() { fade_ = 0; }
  void incFade() { ++fade_; }
  void decFade();  // never below 0
  bool doesFade() const { return fade_ > 0; }
  int fade() const { return fade_; }
  void setAlphaMask(bool flag) { alphaMask_ = flag; }
  bool isAlphaMask() const { return alphaMask_; }

  // Hands the layer to the context's compositing when it is active and,
  // with a context, among the context's active layers.
  void drawAtZoom(QPainter& painter, double zoom, const QRectF& visibleRect, DocumentQuery* context) override;
  // On the layer where its pixel's alpha is above 38; the zoom is not used.
  bool isPointOnObject(QPointF point, double zoom) const override;

  // Icons, rendered through the environment's renderer and cached by size
  // unless a job runs on the layer.
  QImage iconWithSize(QSizeF size) override;
  void recache();
  void beginAvoidCache();
  void endAvoidCache() { avoidingCache_ = false; }
  bool isAvoidingCache() const { return avoidingCache_; }

  LayerInfo layerInfo() const;

  // Archiving (category Archiving): the transform object's values, then the
  // bitmap, the transform again (as a reference), the original image and
  // the TIFF factor and compression. Reading leaves the layer without a
  // document, visible, unfaded and without the alpha-mask flag.
  void encodeWithCoder(Archiver& coder) const override;
  bool initWithCoder(Unarchiver& coder) override;
  // The folder form: the bitmap's TIFF, LZW when compressed else none,
  // written atomically.
  bool archiveToPath(const std::string& path, bool compressed) const override;
  // A layer over the first image of the file, in the zone (nullptr: the
  // default zone); empty for a file that cannot be read.
  static std::shared_ptr<Layer> unarchiveFromPath(const std::string& path, HVZone* zone, Document* document);

  // Pasteboard (category Pasteboard). The copy is lazy: the data is written
  // when a reader asks for it, or just before the document changes, so it
  // shows the pixels of the moment of copying.
  // Declares TIFF, LayerPositionType and LayerDocumentType, makes this layer
  // the promise and watches "MayChange" of the document.
  void copyTo(Pasteboard& pasteboard);
  // Writes the three types now and ends the promise; false when the
  // pasteboard took not all of them.
  bool writeTIFFToPasteboard(Pasteboard& pasteboard);
  // "MayChange" of the document: the promise is kept now.
  void flushPasteboard(const Notification& notification);
  // The layer whose data is promised, or null; not retained.
  static Layer* pbOwner();

  // The class side: the owner of the promised types.
  class ClassSide : public PasteboardOwner {
   public:
    void pasteboardProvideDataForType(Pasteboard& pasteboard, const std::string& type) override;
    void pasteboardChangedOwner(Pasteboard& pasteboard) override;
  };
  static ClassSide& classSide();

 protected:
  Layer(const Layer& other);

 private:
  friend class ClassSide;
  bool placeBitmap(std::shared_ptr<OBitmap> bitmap, Document* document, QPointF center, const QImage& representation);
  void stopObservingDocument();
  // printf's "%g" in the C locale, whatever the process locale.
  static std::string shortG(double value);

  std::shared_ptr<OBitmap> bitmap_;
  Document* document_ = nullptr;  // not retained
  QImage originalRepresentation_;
  float qFactor_ = 10.0f;
  int compression_ = 5;  // LZW
  int fade_ = 0;
  bool alphaMask_ = false;
  bool avoidingCache_ = false;
  std::vector<std::string> descriptions_;  // icon sizes as text
  std::vector<QImage> caches_;             // the icons, parallel to descriptions_
  const Document* observed_ = nullptr;     // whose "MayChange" the layer watches
};
