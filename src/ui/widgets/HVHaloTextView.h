#pragma once
// A one-line label whose text is surrounded by a soft halo of another
// colour: the text is drawn at four times the resolution, reduced by
// averaging 4 x 4 blocks, and its coverage grown by a cone-shaped grey
// dilation whose size follows the font size. The rendering is cached; the
// setters only forget it and do not redisplay.
#include <QColor>
#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <vector>

class HVHaloTextView : public QWidget {
 public:
  explicit HVHaloTextView(QWidget* parent = nullptr);

  void setFont(const QFont& font);
  const QFont& font() const { return font_; }
  void setTitle(const QString& title);
  const QString& title() const { return title_; }
  void setTitleColor(const QColor& color);
  const QColor& titleColor() const { return titleColor_; }
  void setHaloColor(const QColor& color);
  const QColor& haloColor() const { return haloColor_; }
  // 0 left, 1 right, 2 centre, 3 justified, 4 natural (centred too).
  void setAlignment(int align);
  int alignment() const { return align_; }
  // The halo's size as a fraction of the font size.
  void setHaloRatio(double ratio);
  double haloRatio() const { return halo_; }

  bool imageIsValid() const { return imageIsValid_; }
  // The cached rendering, built when missing.
  const QImage& image();

  // The cone of side n (bytes row by row): 0 in the middle, 255 at and
  // beyond the edge of the inscribed disk.
  static std::vector<uint8_t> buildStructureElement(int n);
  // Averages 4 x 4 blocks of straight RGBA, colours weighted by alpha.
  static QImage buildResampledImage(const QImage& big);
  // A transparent image of four times the size, drawn in view units (y
  // down) in the font, then reduced to the size. The shadow view too.
  static QImage renderReduced(QSize size, const QFont& font,
                              const std::function<void(QPainter&, const QFontMetricsF&)>& draw);
  // The halo of side n (odd, at most 63) in colour c under the text.
  static QImage haloBitmap(const QImage& text, int n, const QColor& c);
  // The element side for a ratio and a point size; 0 for no halo.
  static int haloSide(double ratio, double pointSize);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void buildImage();

  QFont font_;
  QString title_;
  QImage image_;
  QColor titleColor_ = Qt::black;
  QColor haloColor_ = Qt::white;
  int align_ = 4;
  double halo_ = 0.12;
  bool imageIsValid_ = false;
};
