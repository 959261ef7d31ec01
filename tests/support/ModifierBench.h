#pragma once
// Running a modifier (or an action's engine) the way its job runs it, for
// the benchmarks: the five hooks in order on a document holding one layer,
// then undo, so every iteration starts from the same layer.
#include <benchmark/benchmark.h>

#include <functional>
#include <memory>
#include <string>

#include "document/documents/Document.h"
#include "document/layers/Layer.h"
#include "engine/core/Engine.h"
#include "engine/core/EngineData.h"
#include "kit/MemoryManagement.h"
#include "platform/Color.h"
#include "raster/OBitmap.h"

namespace modifierbench {

constexpr int kSide = 4000;

// Gradients with fine stripes and some noise, RGB without alpha.
inline std::shared_ptr<OBitmap> photo() {
  static std::shared_ptr<OBitmap> b = [] {
    auto bm = HVBitmap::initWithBitmapDataPlanes<OBitmap>(nullptr, kSide, kSide, 8, 3, false, false,
                                                         NSDeviceRGBColorSpace);
    std::vector<RGBAPixel> row(kSide);
    uint32_t noise = 12345;
    for (int y = 0; y < kSide; ++y) {
      for (int x = 0; x < kSide; ++x) {
        noise = noise * 1664525u + 1013904223u;
        const int n = int(noise >> 27);
        row[size_t(x)] = {uint8_t((x * 255 / kSide + n) & 255), uint8_t(std::min(255, y * 200 / kSide + ((x / 3 + y / 5) & 1) * 50)),
                          uint8_t((x ^ y) & 255), 255};
      }
      bm->putRGBAPixel(row.data(), 0, y, kSide);
    }
    return bm;
  }();
  return b;
}

// The document the modifier works on, with the bitmap as its one layer.
class Bench {
 public:
  explicit Bench(std::shared_ptr<OBitmap> bitmap) {
    doc_ = allocWithDedicatedZone<Document>();
    layer_ = Layer::initWithBitmap(std::move(bitmap), doc_.get());
    doc_->addLayer(layer_);
  }
  ~Bench() { doc_->close(); }
  Layer& layer() { return *layer_; }

  // One run of the data's engine, the result handed to `result` before it
  // is undone; false when it did not change the layer. An action's engine
  // changes the layer's bitmap in place: then the answer is whether it left
  // an undo step. `bands`: the engine's band limit.
  bool run(const EngineData& data, const std::function<void(OBitmap&)>& result = {}, int bands = 1) {
    auto engine = data.engineForLevel(1);
    if (!engine) return false;
    const auto before = layer_->bitmap();
    const bool couldUndo = doc_->canUndo();
    engine->setBandLimit(bands);
    engine->setDocument(doc_.get());
    engine->preLaunchMainThread();
    engine->preLaunchExecThread();
    engine->runEngine();
    engine->postEndExecThread();
    engine->postEndMainThread();
    const bool changed = layer_->bitmap() != before || (!couldUndo && doc_->canUndo());
    benchmark::DoNotOptimize(layer_->bitmap()->planes()[0]);
    if (changed && result) result(*layer_->bitmap());
    doc_->undo();
    return changed;
  }

 private:
  std::shared_ptr<Document> doc_;
  std::shared_ptr<Layer> layer_;
};

}  // namespace modifierbench
