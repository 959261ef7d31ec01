#pragma once
// Fixtures shared by the action tests: a plain row store of either pixel
// kind, a mask whose weights come from a table, and a run of a module's
// action over a row store.
#include "document/masks/Mask.h"
#include "engine/core/Action.h"
#include "engine/core/ActionData.h"
#include "platform/ClassRegistry.h"
#include "raster/PixelDestination.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace action_fixtures {

using Px = std::array<int, 5>;  // colour channels, then alpha at index n - 1

// A plain row store of either pixel kind; a read or write outside it fails
// the test.
class RowImage : public PixelDestination {
 public:
  RowImage(int w, int h, bool cmyka, double dpi = 72) : w_(w), h_(h), n_(cmyka ? 5 : 4), dpi_(dpi), bytes_(size_t(w * h * n_)) {}
  void getRGBAPixel(RGBAPixel* p, int x, int y, int count) override { get(p, x, y, count); }
  void getCMYKAPixel(CMYKAPixel* p, int x, int y, int count) override { get(p, x, y, count); }
  void putRGBAPixel(const RGBAPixel* p, int x, int y, int count) override { put(p, x, y, count); }
  void putCMYKAPixel(const CMYKAPixel* p, int x, int y, int count) override { put(p, x, y, count); }
  double dpi() override { return dpi_; }
  int width() override { return w_; }
  int height() override { return h_; }
  bool isCMYKA() override { return n_ == 5; }

  int channels() const { return n_; }
  uint8_t* at(int x, int y) { return bytes_.data() + size_t((y * w_ + x) * n_); }
  std::vector<uint8_t>& bytes() { return bytes_; }
  Px pixel(int x, int y) {
    Px p{};
    for (int c = 0; c < n_; ++c) p[size_t(c)] = at(x, y)[c];
    return p;
  }
  void set(int x, int y, const Px& p) {
    for (int c = 0; c < n_; ++c) at(x, y)[c] = uint8_t(p[size_t(c)]);
  }
  int reads = 0, writes = 0;

 private:
  void get(void* p, int x, int y, int count) {
    ++reads;
    ASSERT_TRUE(x >= 0 && y >= 0 && x + count <= w_ && y < h_);
    std::memcpy(p, at(x, y), size_t(count * n_));
  }
  void put(const void* p, int x, int y, int count) {
    ++writes;
    ASSERT_TRUE(x >= 0 && y >= 0 && x + count <= w_ && y < h_);
    std::memcpy(at(x, y), p, size_t(count * n_));
  }
  int w_, h_, n_;
  double dpi_;
  std::vector<uint8_t> bytes_;
};

// A mask whose weights come from a table, one per column; its process area
// is its bounds, which may reach outside the layer.
class TableMask : public Mask {
 public:
  TableMask(int x, int width, std::vector<uint8_t> weights) : Mask(x, 0, width, 1000), weights_(std::move(weights)) {}
  void getSpan(unsigned char* buffer, int x, int, int count) const override {
    for (int i = 0; i < count; ++i) {
      const int col = x + i;
      buffer[i] = col >= 0 && col < int(weights_.size()) ? weights_[size_t(col)] : 0;
    }
  }

 private:
  std::vector<uint8_t> weights_;
};

// The data's action (its root + "Action") run over the whole image as the
// engine runs it, row by row, over the ground when one is given; null when
// no module brings that class.
inline std::shared_ptr<RowImage> runAction(const std::shared_ptr<ActionData>& data,
                                           const std::shared_ptr<RowImage>& source,
                                           const std::shared_ptr<RowImage>& ground = nullptr) {
  auto action = ClassRegistry::shared().create<Action>(data->module().value_or("") + "Action");
  if (!action) return nullptr;
  auto out = std::make_shared<RowImage>(source->width(), source->height(), source->isCMYKA());
  action->initWithEngineData(data);
  action->setSource(source);
  if (ground) action->setGround(ground);
  action->setDestination(out);
  action->preLaunchMainThread();
  action->preLaunchExecThread();
  for (int y = 0; y < source->height(); ++y) action->compositeRow(y);
  action->postEndExecThread();
  action->postEndMainThread();
  return out;
}

}  // namespace action_fixtures
