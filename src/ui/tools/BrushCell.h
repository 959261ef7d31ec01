#pragma once
// One cell of the brush-width matrix: the width it stands for (its tag)
// and the picture of that width, drawn on the control colour, or on the
// light highlight colour while it is on or highlighted.
#include <QImage>
#include <QRect>

class QPainter;
class QWidget;

class BrushCell {
 public:
  BrushCell() = default;
  BrushCell(int tag, const QImage& image) : tag_(tag), image_(image) {}

  int tag() const { return tag_; }
  void setTag(int tag) { tag_ = tag; }
  const QImage& image() const { return image_; }
  void setImage(const QImage& image) { image_ = image; }
  bool isHighlighted() const { return highlighted_; }

  // The frame's background by the state, then the picture centred in it.
  void drawInteriorWithFrame(QPainter& painter, const QRect& frame, const QWidget& view, bool on) const;
  // Changes the highlighted state only when it differs, then redraws the
  // frame at once.
  void highlight(bool flag, const QRect& frame, QWidget& view);

 private:
  int tag_ = 0;
  QImage image_;
  bool highlighted_ = false;
};
