/*
 * Renders the counts of one channel, or of the first three summed, into an image that paintEvent()
 * only copies to the screen. New counts, a new channel, a change of mode and a resize all render
 * again, which also recomputes the statistics. Bars and grid darken the pixels already there, so
 * the background has to be drawn first.
 */
#include "ui/inspectors/HistogramView.h"

#include <QPainter>

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "platform/Color.h"

HistogramView::HistogramView(QWidget* parent) : QWidget(parent), space_(NSCalibratedRGBColorSpace) {
  setMinimumSize(64, 48);
  renderHistogram();
}

void HistogramView::setHistogram(const int counts[5][256], const std::string& colorSpaceName) {
  space_ = colorSpaceName;
  std::memcpy(histogram_, counts, sizeof histogram_);
  renderHistogram();
  update();
}

void HistogramView::setChannel(int channel) {
  channel_ = std::clamp(channel, -1, 4);
  renderHistogram();
  update();
}

void HistogramView::setCumulative(bool flag) {
  cumulative_ = flag;
  renderHistogram();
  update();
}

void HistogramView::clearHistogram() { std::memset(histogram_, 0, sizeof histogram_); }

void HistogramView::evaluateParameters(const int c[256]) {
  // With no counts at all the minimum stays 1.0 and the maximum 0.0. On a tie the mode is the
  // lowest level.
  int low = 255, high = 0, mode = 0;
  int64_t sum = 0, weighted = 0;
  for (int i = 0; i < 256; ++i) {
    if (c[i] > 0) {
      low = std::min(low, i);
      high = i;
    }
    if (c[i] > c[mode]) mode = i;
    sum += c[i];
    weighted += int64_t(i) * c[i];
  }
  minimum_ = low / 255.0;
  maximum_ = high / 255.0;
  mode_ = mode / 255.0;
  mean_ = sum > 0 ? double(weighted) / double(sum) / 255.0 : 0.0;
}

void HistogramView::renderHistogram() {
  const int W = width(), H = height();
  const int64_t s = cumulative_ ? 1 : 33;
  bitmap_ = QImage(std::max(W, 1), std::max(H, 1), QImage::Format_RGB888);
  int64_t bins[256];
  int plain[256];
  int64_t total = 0;
  for (int i = 0; i < 256; ++i) {
    const int64_t v = channel_ < 0 ? int64_t(histogram_[0][i]) + histogram_[1][i] + histogram_[2][i] : histogram_[channel_][i];
    bins[i] = v;
    // Statistics use these counts, not the running sum, so both modes give the same values. Three
    // int counts added can pass the int range, hence the cap.
    plain[i] = static_cast<int>(std::min<int64_t>(v, INT32_MAX));
    total += v;
  }
  evaluateParameters(plain);
  if (cumulative_)
    for (int i = 1; i < 256; ++i) bins[i] += bins[i - 1];
  if (total < 1) total = 1;
  // Returns only now because the statistics are needed even without room to draw.
  if (W < 1 || H < 1) return;

  // Background shading.
  for (int y = 0; y < H; ++y) {
    // Brightness in 1/256 steps: 0xC0 at the top left, falling by less than 0x40 downwards and at
    // most 0x20 across, so it cannot go negative.
    int v = 0xC000 - (y * 0x4000) / H;
    const int step = 0x2000 / W;
    uchar* row = bitmap_.scanLine(y);
    for (int x = 0; x < W; ++x, v -= step) {
      const int b = (v >> 8) & 0xff;
      row[3 * x] = static_cast<uchar>(b);
      row[3 * x + 1] = static_cast<uchar>(std::min(b + 5, 255));
      row[3 * x + 2] = static_cast<uchar>(std::min(b + 25, 255));
    }
  }
  // How far the bars darken each component.
  int shift[3] = {3, 3, 3};
  if (channel_ < 0) {
    shift[0] = shift[1] = shift[2] = 1;
  } else if (space_ == NSDeviceCMYKColorSpace) {
    // An ink darkens what it absorbs; black and alpha darken all alike.
    if (channel_ < 3) {
      shift[0] = shift[1] = shift[2] = 0;
      shift[channel_] = 3;
    }
  } else if (channel_ < 3) {
    // The channel's own component stays and the other two drop to an eighth, so channel 0 gives
    // red bars.
    shift[channel_] = 0;
  }
  if (W >= 2) {
    for (int x = 0; x < W; ++x) {
      const int i = (x * 255) / (W - 1);
      // In plain mode, 1 percent of the counts at H = 140 gives 33 * 140 / 100, or 46 pixels;
      // taller bars stop at H.
      const int h = static_cast<int>(std::min<int64_t>(H, s * bins[i] * H / total));
      for (int k = 0; k < h; ++k) {
        uchar* p = bitmap_.scanLine(H - 1 - k) + 3 * x;
        for (int c = 0; c < 3; ++c) p[c] = static_cast<uchar>(p[c] >> shift[c]);
      }
    }
  }
  for (int k = 1; k <= 9; ++k) {
    const int x = (k * W) / 10;
    if (x >= W) continue;
    for (int y = 0; y < H; ++y) {
      uchar* p = bitmap_.scanLine(y) + 3 * x;
      for (int c = 0; c < 3; ++c) p[c] = static_cast<uchar>(p[c] >> 1);
    }
  }
  for (int k = 1; k <= 9; ++k) {
    // With H = 140 the cumulative lines lie 14, 28 and so on above the bottom row; in plain mode
    // the first would be at 462, so none is drawn.
    const int64_t r = (s * H * k) / 10;
    if (r >= H) break;
    uchar* row = bitmap_.scanLine(H - 1 - static_cast<int>(r));
    for (int x = 0; x < 3 * W; ++x) row[x] = static_cast<uchar>(row[x] >> 1);
  }
}

void HistogramView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.drawImage(0, 0, bitmap_);
}

void HistogramView::resizeEvent(QResizeEvent*) { renderHistogram(); }
