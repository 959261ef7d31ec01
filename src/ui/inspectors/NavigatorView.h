#pragma once
// The navigator's thumbnail of a document window's canvas with the
// window's visible area as a dashed rectangle. Dragging inside the
// rectangle scrolls the window there; dragging outside draws a new
// rectangle of the same proportions that the window zooms to. Geometry is
// kept y-up as in the document; only painting and mouse positions flip.
#include <QPointer>
#include <QRectF>
#include <QWidget>

#include <memory>

class DisplayCache;
class DocView;

class NavigatorView : public QWidget {
 public:
  explicit NavigatorView(QWidget* parent = nullptr);
  ~NavigatorView() override;

  // Renders a thumbnail for a new context; the same context keeps its own.
  void drawWithContext(DocView* context);
  void recache();

  bool hasCache() const { return cache_ != nullptr; }
  DocView* context() const { return context_; }
  QRectF paper() const { return paper_; }
  QRectF dash() const { return dash_; }
  double zoom() const { return zoom_; }

  static QPointF anchorFromRectangle(const QRectF& rect, QPointF point);
  static QRectF rectangleForAnchor(QPointF anchor, QPointF point, double aspect, const QRectF& constraint);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  QPointF viewPoint(const QPointF& qtPoint) const { return {qtPoint.x(), height() - qtPoint.y()}; }
  QRectF qtRect(const QRectF& r) const { return {r.x(), height() - r.y() - r.height(), r.width(), r.height()}; }
  void drawDashedRect(class QPainter& painter, const QRectF& rect, const QColor& color) const;

  DocView* context_ = nullptr;  // not retained: checked against the open views
  std::unique_ptr<DisplayCache> cache_;
  QRectF bounds_, visible_, paper_, dash_;
  double zoom_ = 0;
  // The gesture under way.
  bool tracking_ = false, zooming_ = false;
  QRectF start_;
  QPointF anchor_, origin_, last_;
  double aspect_ = 1;
};
