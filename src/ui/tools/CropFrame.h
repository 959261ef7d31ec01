#pragma once
// The rectangle the crop tool draws and adjusts (document points, origin at
// the lower left): which edge lies under a point, dragging edges with
// flipping, and its marching red-and-yellow outline.
//
// Edge index: 1 left, 2 right, 4 top (largest y), 8 bottom; a corner is its
// two edges (left + bottom = 9); 0 is the inside (the whole frame moves).
#include <QRectF>

#include "ui/window/BitmapView.h"

class CropFrame : public CropFrameHandle {
 public:
  enum Edge { kInside = 0, kLeft = 1, kRight = 2, kTop = 4, kBottom = 8 };

  explicit CropFrame(const QRectF& frame) : frame_(frame) {}

  QRectF frame() const override { return frame_; }
  void setFrame(const QRectF& frame) { frame_ = frame; }
  // Within the frame, edges included.
  bool pointIsInside(QPointF point, double zoom) const;
  // The nearer edge of each axis within 10 screen points; on a tie the
  // right or top edge.
  int indexForPoint(QPointF point, double zoom) const;
  // Moves the indexed edges to the point; an edge dragged past its opposite
  // flips the frame, and the answer is the index after flipping.
  int dragIndex(int index, QPointF point);
  // Red, with yellow dashes 10 screen points long; nothing for an empty frame.
  void drawWithZoom(QPainter& painter, double zoom, double phase) override;

 private:
  QRectF frame_;
};
