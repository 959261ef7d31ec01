#pragma once
// A bevelled bar whose length is a fraction of the view's width, lit from
// the top left; only the bar is drawn, whatever lies behind shows through
// the rest. The launch panel shows its steps with it.
#include <QWidget>

#include "platform/Color.h"

class HVProgressBar : public QWidget {
 public:
  explicit HVProgressBar(QWidget* parent = nullptr);

  // The filled fraction, stored as given; drawing limits it to 0..1.
  void setDoubleValue(double value);
  // The bevel colours follow: darker by 0.4 below and right, lighter by 0.3
  // above and left.
  void setBarColor(const Color& color);

  const Color& barColor() const { return barColor_; }
  const Color& barShadowColor() const { return barShadowColor_; }
  const Color& barHighlightColor() const { return barHighlightColor_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  Color barColor_, barShadowColor_, barHighlightColor_;
  double percent_ = 0.0;
};
