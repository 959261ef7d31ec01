#pragma once
// The curve editor of the tone-curve panels: a two-dimensional spline (x, y
// both 0..1 across the view, y upwards) over a diagonal gradient backdrop.
// A press on empty space drags a new point in; a press on a point selects it
// or, once the pointer moves, drags it with the platform's drag and drop, so
// a point can also move to another curve editor; a point dragged out of a
// view is deleted from it. Arrow keys nudge the selected point, Delete removes it. The
// delegate hears of every change.
#include "platform/Color.h"

#include <QImage>
#include <QPointF>
#include <QWidget>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class HVConstantSpline;
class HVSplineView;
class QDrag;
class QDropEvent;

class HVSplineViewDelegate {
 public:
  virtual ~HVSplineViewDelegate() = default;
  virtual void splineChanged(HVSplineView* sender) = 0;
};

class HVSplineView : public QWidget {
  Q_OBJECT

 public:
  // Shows an empty Catmull-Rom spline of dimension 2.
  explicit HVSplineView(QWidget* parent = nullptr);
  ~HVSplineView() override;

  std::shared_ptr<HVConstantSpline> spline() const { return spline_; }
  // Shows another spline and clears the selection. An empty pointer shows a
  // new empty Catmull-Rom spline, so spline() always answers one.
  void setSpline(std::shared_ptr<HVConstantSpline> spline);
  // Replaces the spline by a new dimension-2 spline of the named class
  // through the same samples; false (and nothing changed) when the name is
  // no registered spline class.
  bool setSplineClass(const std::string& className);

  void setBackgroundColors(const Color& color1, const Color& color2);
  const QImage& background() const { return background_; }

  // The selected sample's index, -1 when none or out of range.
  int selectedPoint() const;
  void selectPoint(int index);
  int draggedPoint() const { return draggedPoint_; }

  HVSplineViewDelegate* delegate() const { return delegate_; }
  void setDelegate(HVSplineViewDelegate* delegate) { delegate_ = delegate; }
  // Tells the delegate that the curve changed.
  void splineChanged();

  // A widget position as curve coordinates (x, y in 0..1, y upwards), and
  // back to the pixel where a sample is shown.
  QPointF normalisedPoint(QPointF position) const;
  QPoint displayPoint(double x, double y) const;

  // The handle images (9 by 9): black for points, white for the selected one.
  static const QImage& handleImage(bool selected);

  QSize sizeHint() const override;

  // The drag types: a point being dragged (what the view's drags carry) and
  // a spline; the view takes drops of either.
  static constexpr const char* pointDragType = "HVSplineEditViewPoint";
  static constexpr const char* splineDragType = "HVSpline";

  // Runs a drag the view started, offering the given operations, and answers
  // its result; QDrag::exec by default. A test puts a scripted drag manager
  // here.
  using DragRunner = std::function<Qt::DropAction(QDrag& drag, Qt::DropActions offered)>;
  static void setDragRunner(DragRunner runner);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dragLeaveEvent(QDragLeaveEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  // The point drag: the view is its source and, while the pointer is over
  // it, its destination; another curve editor may take the drop.
  void beginPointDrag(QPointF position);
  static bool takesDrag(const QDropEvent& event);
  void draggingEntered(QPointF position);
  void draggingUpdated(QPointF position);
  void draggingExited();
  void performDragOperation();

  void regenerateBackground();
  std::vector<double> sampleBuffer() const;
  std::vector<double> sampleAt(QPointF position) const;
  // The index of the last sample whose abscissa is not above x.
  int lastIndexAtOrBefore(double x) const;
  void changedByUser();

  std::shared_ptr<HVConstantSpline> spline_;
  Color color1_;
  Color color2_;
  HVSplineViewDelegate* delegate_ = nullptr;  // not owned
  bool inDrag_ = false;
  QImage background_;
  int draggedPoint_ = -1;
  int selectedPoint_ = -1;

  enum class Tracking { None, PressOnPoint, PointDrag };  // PointDrag: while the drag runs
  Tracking tracking_ = Tracking::None;
  int pressedPoint_ = -1;
  QPointF pressPosition_;
  // A change from the keyboard has not been drawn yet: key repeats that
  // arrive meanwhile are dropped so that they do not queue up.
  bool keyChangeUndrawn_ = false;
};
