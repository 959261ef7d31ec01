#pragma once
// The gradient editor of module panels: the spread as a band, a ruler above
// it and one swatch per stop below it. A colour dropped on the view becomes
// a stop there; a swatch dragged away leaves the spread (and becomes a stop
// again where it is dropped on the view); a click on a swatch puts its
// colour into the shared colour panel.
#include "engine/numerics/HVColorSpread.h"

#include <QPointF>
#include <QRect>
#include <QSizeF>
#include <QWidget>

#include <memory>

class QAbstractButton;

class HVColorSpreadView : public QWidget {
  Q_OBJECT

 public:
  // Shows a new spread: black at 0.0, white at 1.0.
  explicit HVColorSpreadView(QWidget* parent = nullptr);
  ~HVColorSpreadView() override;

  std::shared_ptr<HVColorSpread> colorSpread() const { return spread_; }
  // Shows and edits the given spread from now on; an empty pointer is ignored,
  // so colorSpread() always answers a spread.
  void setColorSpread(std::shared_ptr<HVColorSpread> spread);

  // Heights of the ruler strip (top) and the swatch strip (bottom).
  double rulerOffset() const { return rulerOffset_; }
  double swatchOffset() const { return swatchOffset_; }
  QSizeF colorSwatchSize() const { return colorSwatchSize_; }
  int numberOfDashes() const { return numberOfDashes_; }
  // Where a stop's swatch lies, in widget coordinates.
  QRect swatchRectForLocation(double location) const;
  // The location (0..1 across the view) of a widget x.
  double locationForX(double x) const;

  QSize sizeHint() const override;


 public slots:
  void clear();  // removes every stop
  // Blends between stops exactly when the sender is checked; nothing for nil.
  void setInterpolationFrom(const QAbstractButton* sender);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dragLeaveEvent(QDragLeaveEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  // The hovering drag's answer at its pointer (copy, or no operation over a
  // stop) with the feedback moved there.
  Qt::DropAction draggingUpdated(QDragMoveEvent* event);
  // True when the stop nearest to x lies within 0.95 pixels of it.
  bool isOnStop(double x) const;
  void forgetFeedback();
  void drawFeedback(QPainter& painter) const;
  void dragColorAway(const Color& color);

  std::shared_ptr<HVColorSpread> spread_;
  QPointF drag_;  // drop feedback position; noFeedback when none
  QSizeF colorSwatchSize_;
  double rulerOffset_;
  double swatchOffset_;
  int numberOfDashes_;

  // A press on a swatch until it turns into a drag or a click.
  int pressedStop_ = -1;
  QPointF pressPosition_;
};
