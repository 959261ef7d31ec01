#pragma once
// A transparent overlay that follows a bitmap view and maps its own
// coordinates to the document's canvas, so that what is drawn in it uses
// document coordinates. It never takes the keyboard or the mouse. The
// window decides whether it places one over its bitmap view.
#include <QPointer>
#include <QRectF>
#include <QTransform>
#include <QWidget>

class BitmapView;

class CoverView : public QWidget {
 public:
  explicit CoverView(QWidget* parent = nullptr);

  // Follows the view's frame and bounds from now on.
  void setupForView(BitmapView* view);
  // The frame becomes the view's visible part.
  void update();
  // Its own (Qt) coordinates to document points, as the view's canvas,
  // zoom and scrolling stand now; the identity without a view.
  QTransform documentTransform() const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QPointer<BitmapView> view_;
};
