#pragma once
// A horizontal bar showing the fraction done, drawn in a bar colour with a
// bevel of a darker shadow and a lighter highlight derived from it.
#include <QColor>
#include <QWidget>

class HVProgressBar : public QWidget {
 public:
  explicit HVProgressBar(QWidget* parent = nullptr);

  // The fraction done (0 empty, 1 full; not clamped: more than 1 draws
  // full); redisplays at once.
  void setDoubleValue(double value);
  double doubleValue() const { return value_; }
  // Darker by 0.4 for the shadow, lighter by 0.3 for the highlight; redisplays.
  void setBarColor(const QColor& color);
  const QColor& barColor() const { return bar_; }
  const QColor& shadowColor() const { return shadow_; }
  const QColor& highlightColor() const { return highlight_; }

  QSize sizeHint() const override { return QSize(200, 12); }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  double value_ = 0.0;
  QColor bar_;
  QColor shadow_;
  QColor highlight_;
};
