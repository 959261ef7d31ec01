#pragma once
// A small view that previews a brush, or a bitmap's footprint in black.
// It takes the size of what it shows.
#include <QImage>
#include <QWidget>

#include <memory>

class BitmapImageRep;
class OBitmap;

class BitmapShapeInspector : public QWidget {
 public:
  explicit BitmapShapeInspector(QWidget* parent = nullptr);

  // The bitmap's alpha in black, at one pixel a pixel; nil shows nothing (0 × 0).
  void setBitmap(const std::shared_ptr<OBitmap>& bitmap);
  void setImage(const QImage& image);
  const QImage& image() const { return image_; }

  // A brush preview (black with the footprint as alpha) as an image.
  static QImage imageOfFootprint(const BitmapImageRep& footprint);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QImage image_;
};
