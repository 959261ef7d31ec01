#pragma once
// Engines that record what happens to them, and a wait on the main event
// loop that ends on the event proving a state (never after a fixed time).
#include <QCoreApplication>
#include <QEventLoop>
#include <QMetaObject>
#include <QTimer>

#include <algorithm>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "document/documents/Document.h"
#include "document/layers/Layer.h"
#include "engine/core/Engine.h"
#include "engine/jobs/ThreadState.h"
#include "raster/BitmapUndoEntry.h"
#include "raster/OBitmap.h"
#include "raster/UndoHistory.h"

namespace jobtest {

// Runs the main event loop until done() holds. done() is checked at once and
// after every poke(), which any thread may send. False after the timeout,
// which only a broken scheduler reaches.
class MainLoop {
 public:
  static bool waitUntil(const std::function<bool()>& done, int timeoutMs = 30000) {
    if (done()) return true;
    QEventLoop loop;
    bool timedOut = false;
    {
      std::lock_guard<std::mutex> hold(lock());
      current() = Waiter{&loop, &done};
    }
    QTimer::singleShot(timeoutMs, &loop, [&] {
      timedOut = true;
      loop.quit();
    });
    poke();  // in case it came true in between
    loop.exec();
    {
      std::lock_guard<std::mutex> hold(lock());
      current() = Waiter{};
    }
    return !timedOut && done();
  }

  static void poke() {
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [] {
          std::lock_guard<std::mutex> hold(lock());
          if (current().loop && (*current().done)()) current().loop->quit();
        },
        Qt::QueuedConnection);
  }

 private:
  struct Waiter {
    QEventLoop* loop = nullptr;
    const std::function<bool()>* done = nullptr;
  };
  static std::mutex& lock() {
    static std::mutex m;
    return m;
  }
  static Waiter& current() {
    static Waiter w;
    return w;
  }
};

// Events in the order they happened, from every thread.
class Recorder {
 public:
  void record(const std::string& event) {
    {
      std::lock_guard<std::mutex> hold(lock_);
      events_.push_back(event);
    }
    MainLoop::poke();
  }
  std::vector<std::string> events() const {
    std::lock_guard<std::mutex> hold(lock_);
    return events_;
  }
  bool has(const std::string& event) const {
    std::lock_guard<std::mutex> hold(lock_);
    return std::find(events_.begin(), events_.end(), event) != events_.end();
  }
  // Position of the event, -1 when missing.
  int indexOf(const std::string& event) const {
    std::lock_guard<std::mutex> hold(lock_);
    auto it = std::find(events_.begin(), events_.end(), event);
    return it == events_.end() ? -1 : static_cast<int>(it - events_.begin());
  }
  bool waitFor(const std::string& event) const {
    return MainLoop::waitUntil([&] { return has(event); });
  }

 private:
  mutable std::mutex lock_;
  std::vector<std::string> events_;
};

// A job of `rows` rows. Gated jobs take one permit per row (allow()), so a
// test decides exactly how far they get; pause and abort are looked at
// between rows, as every row engine does. When the job's layer has a
// bitmap, each row paints one pixel row inside an undo operation.
class RecordingEngine : public Engine {
 public:
  RecordingEngine(Recorder& recorder, std::string name, int rows = 1, bool gated = false)
      : recorder_(recorder), name_(std::move(name)), rows_(rows), gated_(gated) {}

  const std::string& name() const { return name_; }
  int rowsDone() const { return rowsDone_; }
  std::thread::id workerId() const {
    std::lock_guard<std::mutex> hold(permitLock_);
    return worker_;
  }
  void allow(int rows = 1) {
    {
      std::lock_guard<std::mutex> hold(permitLock_);
      permits_ += rows;
    }
    permitChanged_.notify_all();
  }
  void setClean(bool clean) { clean_ = clean; }
  std::shared_ptr<Layer> processedLayer() { return threadState()->layer; }

  void preLaunchMainThread() override {
    Engine::preLaunchMainThread();
    if (layer_ && layer_->bitmap()) layer_->bitmap()->beginOperation();
    recorder_.record(name_ + " preLaunchMainThread");
  }
  void runEngine() override {
    {
      std::lock_guard<std::mutex> hold(permitLock_);
      worker_ = std::this_thread::get_id();
    }
    recorder_.record(name_ + " start");
    for (int row = 0; row < rows_; ++row) {
      if (gated_) {
        std::unique_lock<std::mutex> hold(permitLock_);
        permitChanged_.wait(hold, [this] { return permits_ > 0; });
        --permits_;
      }
      if (paused_) {
        recorder_.record(name_ + " paused");
        while (paused_) waitPause();
        recorder_.record(name_ + " resumed");
      }
      if (abort_) {
        recorder_.record(name_ + " aborted");
        break;
      }
      paintRow(row);
      ++rowsDone_;
      progress_ = double(row + 1) / rows_;
      recorder_.record(name_ + " row " + std::to_string(row));
    }
    recorder_.record(name_ + " end");
  }
  void postEndMainThread() override {
    recorder_.record(name_ + " postEndMainThread");
    if (layer_ && layer_->bitmap() && document_)
      if (auto entry = layer_->bitmap()->endOperation()) {
        entry->setTitle(title());
        document_->undoHistory().addUndoEntry(entry);
      }
    Engine::postEndMainThread();
  }

 private:
  void paintRow(int row) {
    if (!layer_ || !layer_->bitmap()) return;
    OBitmap& bitmap = *layer_->bitmap();
    if (row >= bitmap.pixelsHigh()) return;
    std::vector<RGBAPixel> pixels(bitmap.pixelsWide(), RGBAPixel{200, uint8_t(row), 50, 255});
    bitmap.putRGBAPixel(pixels.data(), 0, row, bitmap.pixelsWide());
  }

  Recorder& recorder_;
  const std::string name_;
  const int rows_;
  const bool gated_;
  std::atomic<int> rowsDone_{0};
  mutable std::mutex permitLock_;
  std::condition_variable permitChanged_;
  int permits_ = 0;
  std::thread::id worker_;
};

// An opaque RGBA bitmap of one grey level.
inline std::shared_ptr<OBitmap> filledBitmap(uint8_t fill, int width, int height) {
  auto b = HVBitmap::initWithBitmapDataPlanes<OBitmap>(nullptr, width, height, 8, 4, true, false,
                                                     NSDeviceRGBColorSpace);
  std::vector<RGBAPixel> row(static_cast<size_t>(width), RGBAPixel{fill, fill, fill, 255});
  for (int y = 0; y < height; ++y) b->putRGBAPixel(row.data(), 0, y, width);
  return b;
}

// Whether every pixel is (v, v, v, 255).
inline bool filledWith(OBitmap& b, uint8_t v) {
  std::vector<RGBAPixel> row(static_cast<size_t>(b.pixelsWide()));
  for (int y = 0; y < b.pixelsHigh(); ++y) {
    b.getRGBAPixel(row.data(), 0, y, b.pixelsWide());
    for (const RGBAPixel& p : row)
      if (p.r != v || p.g != v || p.b != v || p.a != 255) return false;
  }
  return true;
}

}  // namespace jobtest
