#pragma once
// The histogram picture: one channel's counts (or the sum of the colour
// channels) as bars over a shaded background with a grid, plain or as a
// running sum, rendered into an image of the view's size.
#include <QImage>
#include <QWidget>

#include <string>

class HistogramView : public QWidget {
 public:
  explicit HistogramView(QWidget* parent = nullptr);

  void setHistogram(const int counts[5][256], const std::string& colorSpaceName);
  void setChannel(int channel);  // -1: the colour channels summed
  void setCumulative(bool flag);
  // Zeroes the counts; the picture stays until the next render.
  void clearHistogram();

  double minimum() const { return minimum_; }
  double maximum() const { return maximum_; }
  double mean() const { return mean_; }
  double mode() const { return mode_; }
  int channel() const { return channel_; }
  bool isCumulative() const { return cumulative_; }
  const QImage& picture() const { return bitmap_; }

  void evaluateParameters(const int counts[256]);
  void renderHistogram();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  QImage bitmap_;
  std::string space_;
  bool cumulative_ = false;
  double minimum_ = 0, maximum_ = 0, mean_ = 0, mode_ = 0;
  int histogram_[5][256] = {};
  int channel_ = 0;
};
