#pragma once
// What the tests of applied actions share: a document with one layer and a
// view that shows chosen selections, jobs run through the scheduler until
// the document is idle again, and the layer's pixels read back for checking.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "document/DocumentTestSupport.h"
#include "document/layers/Layer.h"
#include "document/selections/MarqueeQuery.h"
#include "engine/JobTestSupport.h"
#include "engine/core/Engine.h"
#include "kit/MemoryManagement.h"
#include "raster/OBitmap.h"
#include "raster/PixelRow.h"

namespace actionjob {

// The view a job starts from: which selections it shows, and what the mask
// mode asks of it.
class SelectionView : public docsupport::FakeView, public MarqueeQuery {
 public:
  explicit SelectionView(Document* document) : FakeView(document, nullptr) {}
  const GroupObjectList& activeMarquees() const override { return active; }
  const GroupObjectList& selectedMarquees() const override { return none; }
  int selectedTool() const override { return 0; }
  void makeExclusive(const GroupObjectList& objects) override {
    exclusive.push_back(objects);
    active = objects;
  }
  void modifySelectionAccordingToSettings(Marquee& marquee) override { modified.push_back(&marquee); }

  GroupObjectList active, none;
  std::vector<GroupObjectList> exclusive;
  std::vector<Marquee*> modified;
};

struct Px {
  int r, g, b, a;
  bool operator==(const Px&) const = default;
};
inline std::ostream& operator<<(std::ostream& os, const Px& p) {
  return os << "(" << p.r << "," << p.g << "," << p.b << "," << p.a << ")";
}
using Image = std::vector<Px>;  // row 0 the bottom

// The pixels in memory now, row 0 the bottom (reads through the bitmap
// answer the saved pixels while an operation is open).
inline Image pixels(OBitmap& b) {
  const int w = b.pixelsWide(), h = b.pixelsHigh();
  std::vector<RGBAPixel> row(static_cast<size_t>(w));
  Image out;
  for (int y = 0; y < h; ++y) {
    HVGetRowRGBA(b.planes(), row.data(), 0, h - 1 - y, w, b.bytesPerRow(), b.bitsPerSample(), b.samplesPerPixel(),
                 b.colorSpaceName(), b.isPlanar(), b.hasAlpha());
    for (const auto& p : row) out.push_back(Px{p.r, p.g, p.b, p.a});
  }
  return out;
}

// Copy, All, intensity 1.0 on opaque pixels: the result over the ground by
// the selection's weight.
inline int blend(int result, int ground, int m) {
  if (m >= 255) return result;
  if (m <= 0) return ground;
  const int w = m > 127 ? m + 1 : m;
  return (result * w + ground * (256 - w)) >> 8;
}

// A document named `name` with a view and one layer over the bitmap.
class ActionJobTest : public ::testing::Test {
 protected:
  void setUpDocument(const std::string& name, const std::shared_ptr<OBitmap>& bitmap) {
    name_ = name;
    doc = allocWithDedicatedZone<Document>();
    doc->setDocumentName(name);
    doc->spawnView();
    notifications.onPost = [](const std::string&, const Notification&) { jobtest::MainLoop::poke(); };
    notifications.watch(static_cast<const Document*>(doc.get()), name);
    layer = Layer::initWithBitmap(bitmap, doc.get());
    doc->addLayer(layer);
    view = std::make_unique<SelectionView>(doc.get());
    view->mainLayer = layer;
  }
  // Document point of a layer pixel position.
  QPointF at(double x, double y) const { return layer->transform().transformPoint(QPointF(x, y)); }
  int idleCount() const { return int(std::count(log.begin(), log.end(), name_ + " DocumentIdle")); }
  // Queues the job and waits until its document is idle again.
  void run(const std::shared_ptr<Engine>& engine) {
    const int idle = idleCount();
    doc->addJob(engine);
    ASSERT_TRUE(jobtest::MainLoop::waitUntil([&] { return idleCount() > idle; }));
  }

  std::vector<std::string> log;
  docsupport::ViewMakerScope views{&log};
  docsupport::NotificationLog notifications{&log};
  std::shared_ptr<Document> doc;
  std::shared_ptr<Layer> layer;
  std::unique_ptr<SelectionView> view;

 private:
  std::string name_;
};

}  // namespace actionjob
