// Sixteen documents of 2000 x 2000 RGBA pixels, one cheap job each (every
// row read, inverted and written back): wall time of the whole batch with a
// worker limit of 1, 2, 4 and 8 threads. Each limit gets a pool of its own,
// because workers, once made, are kept.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QEventLoop>

#include <memory>
#include <vector>

#include "document/documents/Document.h"
#include "document/layers/Layer.h"
#include "engine/core/Engine.h"
#include "engine/jobs/ThreadPool.h"
#include "kit/MemoryManagement.h"
#include "raster/OBitmap.h"

namespace {

constexpr int kDocuments = 16;
constexpr int kSide = 2000;

// Qt keeps references to argc and argv for the life of the application, hence the statics. The
// benchmark calls this first because its event loop needs an application object.
QCoreApplication& application() {
  static int argc = 1;
  static char name[] = "bench_scheduler";
  static char* argv[] = {name, nullptr};
  static QCoreApplication app(argc, argv);
  return app;
}

class InvertEngine : public Engine {
 public:
  InvertEngine(int* ended, QEventLoop* loop) : ended_(ended), loop_(loop) {}

  // Abort and pause are looked at once per row, so a request waits for at most the row in hand.
  // Alpha is left alone, and a second run restores the picture, so repeated iterations cost the
  // same.
  void runEngine() override {
    OBitmap& bitmap = *layer_->bitmap();
    std::vector<RGBAPixel> row(bitmap.pixelsWide());
    for (int y = 0; y < bitmap.pixelsHigh() && !abort_; ++y) {
      if (paused_) waitPause();
      bitmap.getRGBAPixel(row.data(), 0, y, int(row.size()));
      for (RGBAPixel& p : row) {
        p.r = 255 - p.r;
        p.g = 255 - p.g;
        p.b = 255 - p.b;
      }
      bitmap.putRGBAPixel(row.data(), 0, y, int(row.size()));
      progress_ = double(y + 1) / bitmap.pixelsHigh();
    }
  }
  // The counter is a plain int, so this must run on the thread that waits in the loop. The
  // sixteenth job to end releases that wait.
  void postEndMainThread() override {
    Engine::postEndMainThread();
    if (++*ended_ == kDocuments) loop_->quit();
  }

 private:
  // Both point at locals of one benchmark iteration, which must not finish before its jobs have.
  int* ended_;
  QEventLoop* loop_;
};

// Built on first use and shared by all thread limits, outside the timed loop.
std::vector<std::shared_ptr<Document>>& documents() {
  static std::vector<std::shared_ptr<Document>> all = [] {
    std::vector<std::shared_ptr<Document>> made;
    for (int i = 0; i < kDocuments; ++i) {
      auto document = allocWithDedicatedZone<Document>();
      auto bitmap = HVBitmap::initWithBitmapDataPlanes<OBitmap>(nullptr, kSide, kSide, 8, 4, true, false,
                                                               NSDeviceRGBColorSpace);
      std::vector<RGBAPixel> row(kSide);
      // Red wraps every 256 columns, green goes from 0 to 240 by document, and blue reaches 249 at
      // x = 1999.
      for (int x = 0; x < kSide; ++x) row[x] = RGBAPixel{uint8_t(x), uint8_t(i * 16), uint8_t(x >> 3), 255};
      for (int y = 0; y < kSide; ++y) bitmap->putRGBAPixel(row.data(), 0, y, kSide);
      document->addLayer(Layer::initWithBitmap(bitmap, document.get()));
      made.push_back(document);
    }
    return made;
  }();
  return all;
}

void BM_SixteenDocumentsOneJobEach(benchmark::State& state) {
  application();
  auto& docs = documents();
  ThreadPool pool;
  pool.setThreadLimit(int(state.range(0)));
  for (auto& d : docs) pool.createJobListFor(d.get());
  for (auto _ : state) {
    QEventLoop loop;
    int ended = 0;
    for (auto& d : docs) {
      auto engine = std::make_shared<InvertEngine>(&ended, &loop);
      engine->setDocument(d.get());
      pool.addJob(engine, d.get());
    }
    // If every job had already ended, quit would have come before exec and had no effect, and the
    // loop would wait forever.
    if (ended < kDocuments) loop.exec();
  }
  // The documents outlive this pool, so their job lists are taken down before it goes.
  for (auto& d : docs) pool.destroyJobListFor(d.get());
  state.counters["threads"] = pool.threads();
  state.SetItemsProcessed(state.iterations() * kDocuments * int64_t(kSide) * kSide);
}

}  // namespace

// Real time is needed because the main thread mostly waits while the workers compute; its own
// processor time would miss their work.
BENCHMARK(BM_SixteenDocumentsOneJobEach)
    ->ArgName("numThreads")
    ->Arg(1)
    ->Arg(2)
    ->Arg(4)
    ->Arg(8)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
