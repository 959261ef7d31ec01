#pragma once
// The document view of a document window: the scroll view's viewport. It
// draws by asking its view controller (DocView) for the screen image and
// converts between its own coordinates and document coordinates.
//
// Its own coordinate system is the view space of the platform it stands
// for: a frame of zoom × canvas size, y up from the bottom edge, of which
// the viewport shows the visible rectangle. The widget itself is only the
// visible part: Qt's local coordinates (y down) are converted here.
//
// Mouse and key handling belongs to the tools: mousePress, mouseDrag,
// mouseRelease and keyPress are the entry points they fill; without a tool
// the view ignores presses, and the scroll view still scrolls and zooms.
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QWidget>

#include <functional>
#include <memory>

class BitmapScroll;
class DocView;
class FlippedView;
class QPainter;

// What the view asks of the crop tool's frame; the crop tool makes it.
class CropFrameHandle {
 public:
  virtual ~CropFrameHandle() = default;
  virtual QRectF frame() const = 0;  // document points
  virtual void drawWithZoom(QPainter& painter, double zoom, double phase) = 0;
};

class BitmapView : public QWidget {
 public:
  explicit BitmapView(QWidget* parent = nullptr);
  ~BitmapView() override;

  // Follows the owner's "ToolChanged".
  void setOwner(DocView* owner);
  DocView* owner() const { return owner_; }
  void setScroll(BitmapScroll* scroll) { scroll_ = scroll; }
  BitmapScroll* scroll() const { return scroll_; }

  // The frame of the view in its own coordinates (zoom × canvas); the
  // scroll view follows it.
  void setFrameSize(QSizeF size);
  QSizeF frameSize() const { return frameSize_; }
  QRectF bounds() const { return QRectF(QPointF(0, 0), frameSize_); }
  // The part of the bounds the viewport shows, in view coordinates.
  QRectF visibleRect() const;

  // Marks the view for a full redraw (recompositing) or clears the mark.
  void setNeedsDisplay(bool flag);
  bool needsDisplay() const { return needsDisplay_; }
  // Redraws one rectangle of view space now.
  void displayRect(const QRectF& rect);

  // Between Qt's local coordinates of the widget and view space.
  QPointF localToView(QPointF local) const;
  QPointF viewToLocal(QPointF point) const;
  QRectF localToView(const QRectF& rect) const;
  QRectF viewToLocal(const QRectF& rect) const;

  // A point of another widget (nullptr: the window) in document
  // coordinates, and back.
  QPointF convertPointFromView(QPointF point, const QWidget* from) const;
  QPointF convertPointToView(QPointF point, const QWidget* to) const;
  QRectF convertViewRectToDoc(const QRectF& rect) const;
  QRectF convertDocRectToView(const QRectF& rect) const;

  // The crop frame of the crop tool; the zero rectangle without one.
  QRectF cropFrame() const;
  bool hasCropFrame() const { return cropFrame_ != nullptr; }
  void setCropFrame(std::shared_ptr<CropFrameHandle> frame) { cropFrame_ = std::move(frame); }
  const std::shared_ptr<CropFrameHandle>& cropFrameHandle() const { return cropFrame_; }
  void resetCropFrame();
  // With the crop tool current: the frame with the next phase of its dashes.
  void drawCropFrame(QPainter& painter);
  static double cropPhase();
  // A new selection drawn without Shift replaces the others.
  static void setDragReplacesMarquee(bool flag);
  static bool dragReplacesMarquee();
  // Layers fade while the arrow tool drags them.
  static void setDragTransparent(bool flag);
  static bool dragTransparent();
  // The brush engine stays alive between strokes (the brush pane's switch).
  static void setPersistentBrush(bool flag);
  static bool persistentBrush();
  // The text tool's editing layer, over the whole view.
  FlippedView* editView() const { return editView_; }

  // "ToolChanged" of the owner.
  void toolChanged();
  // Services: whether the view can send and take these types now.
  bool validRequestor(const QString& sendType, const QString& returnType) const;

  // Entry points of the tools (event dispatch and tracking loop).
  using PointHandler = std::function<bool(BitmapView&, QPointF documentPoint, Qt::KeyboardModifiers)>;
  void setMousePressHandler(PointHandler handler) { pressHandler_ = std::move(handler); }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  DocView* owner_ = nullptr;  // not retained: the controller owns the window
  BitmapScroll* scroll_ = nullptr;
  QSizeF frameSize_;
  bool needsDisplay_ = true;
  std::shared_ptr<CropFrameHandle> cropFrame_;
  FlippedView* editView_ = nullptr;
  bool lastMarqHidden_ = false;
  int lastTool_ = 0;
  PointHandler pressHandler_;
};
