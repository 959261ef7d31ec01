#pragma once
// A document with one layer on which a modifier's data runs as one job, the
// way the action manager runs it, and small pixel helpers for checking the
// result against a reference computed per pixel.
#include "document/DocumentTestSupport.h"
#include "document/documents/Document.h"
#include "document/layers/Layer.h"
#include "engine/JobTestSupport.h"
#include "engine/core/Engine.h"
#include "engine/core/EngineData.h"
#include "engine/jobs/Scheduler.h"
#include "kit/MemoryManagement.h"
#include "raster/OBitmap.h"
#include "raster/UndoHistory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace modifiertest {

using jobtest::MainLoop;

// An 8-bit RGBA or CMYKA bitmap (alpha when asked) whose pixels come from f(x, y).
template <class F>
std::shared_ptr<OBitmap> bitmapOf(int w, int h, const std::string& space, bool alpha, F f) {
  const int colours = space == NSDeviceCMYKColorSpace ? 4 : (space == NSCalibratedWhiteColorSpace ? 1 : 3);
  auto b = HVBitmap::initWithBitmapDataPlanes<OBitmap>(nullptr, w, h, 8, colours + (alpha ? 1 : 0), alpha, false,
                                                       space);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const auto p = f(x, y);
      if (space == NSDeviceCMYKColorSpace) {
        CMYKAPixel c{p[0], p[1], p[2], p[3], p[4]};
        b->putCMYKAPixel(&c, x, y, 1);
      } else {
        RGBAPixel c{p[0], p[1], p[2], p[3]};
        b->putRGBAPixel(&c, x, y, 1);
      }
    }
  return b;
}

inline RGBAPixel rgbaAt(OBitmap& b, int x, int y) {
  RGBAPixel p{};
  b.getRGBAPixel(&p, x, y, 1);
  return p;
}
inline CMYKAPixel cmykaAt(OBitmap& b, int x, int y) {
  CMYKAPixel p{};
  b.getCMYKAPixel(&p, x, y, 1);
  return p;
}

// One document in a zone of its own with a (fake) view and one layer.
class ModifierDocument {
 public:
  explicit ModifierDocument(std::shared_ptr<OBitmap> bitmap) {
    Scheduler::sharedInstance().threadPool().setThreadLimit(2);
    doc_ = allocWithDedicatedZone<Document>();
    doc_->setDocumentName("D");
    doc_->spawnView();
    notifications_.onPost = [](const std::string&, const Notification&) { MainLoop::poke(); };
    notifications_.watch(static_cast<const Document*>(doc_.get()), "D");
    layer_ = Layer::initWithBitmap(std::move(bitmap), doc_.get());
    doc_->addLayer(layer_);
  }
  ~ModifierDocument() {
    MainLoop::waitUntil([] { return !Scheduler::sharedInstance().isBusy(); });
    doc_->close();
  }

  Document& doc() { return *doc_; }
  Layer& layer() { return *layer_; }
  const std::shared_ptr<Layer>& layerPointer() { return layer_; }
  OBitmap& bitmap() { return *layer_->bitmap(); }
  std::vector<std::string>& events() { return events_; }
  size_t undoLevels() { return doc_->undoHistory().undoLevels().size(); }

  // Queues the data's engine as a job of the document and waits for the
  // document to be idle again; abort stops it at once. False when no
  // engine could be made.
  bool run(const EngineData& data, bool abort = false) {
    auto engine = data.engineForLevel(1);
    if (!engine) return false;
    engine->setDocument(doc_.get());
    const auto idle = std::count(events_.begin(), events_.end(), "D DocumentIdle");
    doc_->addJob(engine);
    if (abort) engine->abortEngine();
    return MainLoop::waitUntil(
        [&] { return std::count(events_.begin(), events_.end(), "D DocumentIdle") > idle; });
  }

 private:
  std::vector<std::string> log_;
  docsupport::ViewMakerScope views_{&log_};
  std::vector<std::string> events_;
  docsupport::NotificationLog notifications_{&events_};
  std::shared_ptr<Document> doc_;
  std::shared_ptr<Layer> layer_;
};

}  // namespace modifiertest
