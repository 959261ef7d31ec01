#pragma once
// A one-line title in a font and colour over a copy of itself in a shadow
// colour, moved by an offset. The text is drawn at four times the
// resolution and reduced by averaging 4 x 4 blocks, once per change: the
// setters only forget the cached image and do not redisplay, so a caller
// that needs the change on screen at once displays the view. A resize
// keeps the old rendering until a setter runs.
#include <QColor>
#include <QFont>
#include <QImage>
#include <QString>
#include <QWidget>

class HVShadowTextView : public QWidget {
 public:
  explicit HVShadowTextView(QWidget* parent = nullptr);

  void setFont(const QFont& font);
  const QFont& font() const { return font_; }
  void setTitle(const QString& title);
  const QString& title() const { return title_; }
  void setTitleColor(const QColor& color);
  const QColor& titleColor() const { return titleColor_; }
  void setShadowColor(const QColor& color);
  const QColor& shadowColor() const { return shadowColor_; }
  // 0 left, 1 right, 2 centre, 3 justified, 4 natural (centred too).
  void setAlignment(int alignment);
  int alignment() const { return align_; }
  // In points, y upward: (1, -1) puts the shadow one right and one down.
  void setOffset(double x, double y);
  double offsetX() const { return offsetX_; }
  double offsetY() const { return offsetY_; }

  bool imageIsValid() const { return imageIsValid_; }
  // The cached rendering, built when missing.
  const QImage& image();
  // Draws at once (repaints now, not on the next turn of the loop).
  void display();

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void buildImage();

  QFont font_;
  QString title_;
  QImage image_;
  QColor titleColor_ = Qt::white;
  QColor shadowColor_ = Qt::black;
  int align_ = 4;
  double offsetX_ = 1.0;
  double offsetY_ = -1.0;
  bool imageIsValid_ = false;
};

// The dark panel the launch and info lines are drawn on: a top-level
// window of the size, with the application's name across its top.
QWidget* makeShadowPanel(const QSize& size, Qt::WindowFlags flags);
// A line of such a panel: named, placed, in bold Helvetica of the size.
HVShadowTextView* addShadowLine(QWidget* panel, const char* name, const QRect& frame);
void styleShadowLine(HVShadowTextView* line, int points, const QColor& title, const QColor& shadow);
// Centred on the primary screen.
void centreOnScreen(QWidget* window);
