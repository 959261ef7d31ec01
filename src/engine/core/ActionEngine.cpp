#include "engine/core/ActionEngine.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <mutex>

#include "document/documents/Context.h"
#include "document/documents/Document.h"
#include "document/layers/Layer.h"
#include "document/masks/BrushMask.h"
#include "document/masks/BrushShape.h"
#include "document/masks/Mask.h"
#include "document/masks/MutableIntensityMap.h"
#include "document/selections/BitmapMarquee.h"
#include "document/selections/MarqueeGroup.h"
#include "document/selections/MarqueeQuery.h"
#include "engine/core/Action.h"
#include "engine/core/ActionData.h"
#include "kit/BandWorkers.h"
#include "engine/jobs/ThreadState.h"
#include "kit/HVMaths.h"
#include "platform/ClassRegistry.h"
#include "raster/BitmapUndoEntry.h"
#include "raster/OBitmap.h"
#include "raster/UndoHistory.h"

namespace {
// Far outside any layer, yet far from int overflow when stamps are spread.
int clampedPixel(double v) {
  constexpr double kLimit = 1 << 30;
  if (std::isnan(v)) return 0;
  return static_cast<int>(std::clamp(v, -kLimit, kLimit));
}

// Below this a band's start-up (its own caches, the rows its window reads
// twice) costs more than the thread saves.
std::atomic<int> fewestBandRows{64};

// The finished rows of a banded run as one front: rows below it are done.
// Bands take chunks in order, so the front trails the newest row by at most
// a chunk per band; the progressive display redraws up to it.
class RowFront {
 public:
  RowFront(int y0, int chunks) : y0_(y0), done_(static_cast<size_t>(chunks)) {}
  // Marks the chunk done; answers the first row not yet done.
  int finish(int chunk, int chunkRows) {
    done_[static_cast<size_t>(chunk)].store(true, std::memory_order_release);
    std::lock_guard<std::mutex> hold(lock_);
    while (front_ < static_cast<int>(done_.size()) && done_[static_cast<size_t>(front_)].load()) ++front_;
    return y0_ + front_ * chunkRows;
  }

 private:
  const int y0_;
  std::vector<std::atomic<bool>> done_;
  std::mutex lock_;
  int front_ = 0;
};
}  // namespace

void ActionEngine::setMinimumBandRows(int rows) { fewestBandRows.store(std::max(1, rows)); }
int ActionEngine::minimumBandRows() { return fewestBandRows.load(); }

ActionEngine::ActionEngine() = default;

bool ActionEngine::initWithEngineData(const EngineData& data) {
  Engine::initWithEngineData(data);
  actionClass_ = data.actionClass();
  if (!actionClass_) return false;
  actionData_ = std::dynamic_pointer_cast<ActionData>(data.copy());
  if (!actionData_) return false;
  if (auto probe = ClassRegistry::shared().create<Action>(*actionClass_); probe && !probe->canWorkWithData(*actionData_))
    return false;
  actionMode_ = kApplyMode;
  scanLine_ = 0;
  timeCount = 0;
  timeP = 0;
  lastScanLine_ = 0;
  marquee_.reset();
  return true;
}

bool ActionEngine::initBrushWithActionData(const ActionData& data) {
  if (!initWithEngineData(data)) return false;
  actionMode_ = kBrushMode;
  return true;
}

bool ActionEngine::initMaskWithActionData(const ActionData& data) {
  if (!initWithEngineData(data)) return false;
  actionMode_ = kMaskMode;
  return true;
}

void ActionEngine::setDocument(Document* document) {
  Engine::setDocument(document);
  if (document_ && context_) performMarqueeSetup();
}

void ActionEngine::setContext(Context* context) {
  Engine::setContext(context);
  if (document_ && context_) performMarqueeSetup();
}

void ActionEngine::performMarqueeSetup() {
  marquee_.reset();
  if (!document_ || !document_->rootMarquee()) return;
  const MarqueeGroup& root = *document_->rootMarquee();
  const GroupObjectList active = context_ ? shownMarquees(*context_, root) : root.deepActiveLayers();
  marquee_ = std::dynamic_pointer_cast<MarqueeGroup>(root.copyTreeWithFilter(active));
}

void ActionEngine::preLaunchMainThread() {
  Engine::preLaunchMainThread();
  const std::shared_ptr<OBitmap> bitmap = layer_ ? layer_->bitmap() : nullptr;
  if (!bitmap || !actionClass_ || !actionData_) return;
  const int width = bitmap->pixelsWide(), height = bitmap->pixelsHigh();
  layerTransform_ = layer_->transform();

  if (actionMode_ == kMaskMode) maskMap_ = MutableIntensityMap::initWithSize(width, height);

  std::shared_ptr<Mask> selection;
  if (marquee_) {
    selection = marquee_->maskForLayer(layer_->placement());
    // Selections that render to nothing select nothing, not the whole layer.
    if (!selection) selection = std::make_shared<Mask>(0, 0, 0, 0);
  }
  std::shared_ptr<Mask> mask;
  if (actionMode_ == kBrushMode) {
    auto brush = std::make_shared<BrushMask>(0, 0, width, height);
    if (selection) brush->setTemplate(selection);
    mask = std::move(brush);
  } else if (selection) {
    mask = std::move(selection);
  } else {
    mask = std::make_shared<Mask>(0, 0, width, height);
  }

  action_ = ClassRegistry::shared().create<Action>(*actionClass_);
  if (!action_) return;
  action_->initWithEngineData(actionData_);

  if (actionMode_ != kMaskMode) {
    bitmap->beginOperation();
    openedOperation_ = true;
  }

  action_->setSource(bitmap);  // also the ground
  action_->setDestination(bitmap);
  action_->setMask(std::move(mask));
  action_->setLayer(layer_);
  action_->setBrushMode(actionMode_ == kBrushMode);
  action_->preLaunchMainThread();
  prepareBands(bitmap);
}

void ActionEngine::prepareBands(const std::shared_ptr<OBitmap>& bitmap) {
  bandActions_.clear();
  bands_ = 1;
  if (actionMode_ != kApplyMode || bandLimit() < 2 || !action_->rowsAreIndependent()) return;
  const Mask& mask = *action_->getMask();
  const int rows = std::min(bitmap->pixelsHigh() - 1, mask.processMaxY()) - std::max(0, mask.processMinY()) + 1;
  const int bands = std::min(bandLimit(), rows / fewestBandRows.load());
  for (int band = 1; band < bands; ++band) {
    auto action = ClassRegistry::shared().create<Action>(*actionClass_);
    if (!action) break;
    action->initWithEngineData(actionData_);
    action->setSource(bitmap);
    action->setDestination(bitmap);
    action->setMask(action_->getMask());  // read only, shared by the bands
    action->setLayer(layer_);
    action->preLaunchMainThread();
    bandActions_.push_back(std::move(action));
  }
  bands_ = 1 + static_cast<int>(bandActions_.size());
}

void ActionEngine::preLaunchExecThread() {
  Engine::preLaunchExecThread();
  if (action_) action_->preLaunchExecThread();
}

void ActionEngine::runEngine() {
  if (!action_ || !action_->getMask() || !action_->getSource()) return;
  if (actionMode_ == kMaskMode && !maskMap_) return;
  const Mask& mask = *action_->getMask();
  const int y0 = std::max(0, mask.processMinY());
  const int y1 = std::min(action_->getSource()->height() - 1, mask.processMaxY());
  if (y0 > y1 || abort_) return;
  // An apply run writes each row once, upwards: the saved tiles of the rows
  // it has finished with may leave memory, the rest once it ends. A brush
  // comes back to its rows.
  OBitmap* const bitmap =
      actionMode_ == kApplyMode ? dynamic_cast<OBitmap*>(action_->getDestination().get()) : nullptr;
  const int reach = bitmap ? action_->sourceRowReach() : -1;
  if (!bandActions_.empty()) {
    runBands(y0, y1, reach);
  } else {
    const double rows = static_cast<double>(y1) - y0 + 1;
    for (int y = y0; y <= y1 && !abort_; ++y) {
      progress_ = (y - y0) / rows;
      if (actionMode_ == kMaskMode)
        action_->maskRow(y, *maskMap_);
      else
        action_->compositeRow(y);
      scanLine_ = y;
      if (reach >= 0) bitmap->finishRowsBelow(y + 1 - reach);
      if (paused_) waitPause();
    }
  }
  if (bitmap) bitmap->finishRowsBelow(INT_MAX);
}

void ActionEngine::runBands(int y0, int y1, int reach) {
  auto bitmap = std::dynamic_pointer_cast<OBitmap>(action_->getDestination());
  const Mask& mask = *action_->getMask();
  const int bands = bands_;
  BandWorkers& workers = BandWorkers::shared();
  // Every tile a band may write is saved before any band writes there, and
  // before any band reads there, so each band reads the pixels from before
  // the run wherever it reads. With a known reach each chunk first saves
  // the tile rows its rows and their neighbourhood lie in (so the saved
  // tiles in memory follow the bands up the layer); else all at once.
  const int x0 = std::max(0, mask.processMinX());
  const int x1 = bitmap ? std::min(bitmap->pixelsWide() - 1, mask.processMaxX()) : x0;
  if (bitmap && reach < 0)
    workers.run(bands, [&](int band) { bitmap->createUndoPart(x0, x1 - x0 + 1, y0, y1, band, bands); });
  const int rows = y1 - y0 + 1;
  // Several chunks a band, so bands that run slower share the rest.
  const int chunkRows = std::max(fewestBandRows.load() / 4, rows / (bands * 4));
  const int chunks = (rows + chunkRows - 1) / chunkRows;
  std::atomic<int> nextChunk{0}, rowsDone{0};
  RowFront front(y0, chunks);
  workers.run(bands, [&](int band) {
    Action& action = band == 0 ? *action_ : *bandActions_[static_cast<size_t>(band - 1)];
    if (band > 0) action.preLaunchExecThread();
    for (int chunk; !abort_ && (chunk = nextChunk.fetch_add(1)) < chunks;) {
      const int first = y0 + chunk * chunkRows, last = std::min(y1, first + chunkRows - 1);
      if (bitmap && reach >= 0)
        bitmap->createUndoRows(x0, x1 - x0 + 1, std::max(y0, first - reach), std::min(y1, last + reach));
      for (int y = first; y <= last && !abort_; ++y) {
        action.compositeRow(y);
        if (paused_) waitPause();
      }
      progress_ = rowsDone.fetch_add(last - first + 1) / static_cast<double>(rows);
      const int done = std::min(y1, front.finish(chunk, chunkRows) - 1);
      for (int seen = scanLine_.load(); done > seen && !scanLine_.compare_exchange_weak(seen, done);) {
      }
      if (bitmap && reach >= 0) bitmap->finishRowsBelow(done + 1 - reach);
    }
    if (band > 0) action.postEndExecThread();
  });
}

void ActionEngine::postEndExecThread() {
  if (action_) action_->postEndExecThread();
  if (actionMode_ == kMaskMode && maskMap_) maskMarquee_ = BitmapMarquee::initWithIntensityMap(maskMap_, layerTransform_);
  Engine::postEndExecThread();
}

void ActionEngine::postEndMainThread() {
  for (const auto& band : bandActions_) band->postEndMainThread();
  bandActions_.clear();
  if (action_) action_->postEndMainThread();
  if (actionMode_ == kMaskMode) {
    if (maskMarquee_) {
      Document* target = context_ ? context_->document() : document_;
      if (context_) context_->modifySelectionAccordingToSettings(*maskMarquee_);
      if (target) target->addMarquee(maskMarquee_, false);
      if (context_)
        if (DocumentQuery* view = context_->viewController()) view->makeExclusive(GroupObjectList{maskMarquee_});
    }
    maskMarquee_.reset();
    maskMap_.reset();
  } else if (openedOperation_) {
    openedOperation_ = false;
    // Also after an abort: the rows written before it can be undone.
    if (auto entry = layer_->bitmap()->endOperation()) {
      entry->setTitle(title());
      Document* owner = layer_->document() ? layer_->document() : document_;
      if (owner) owner->undoHistory().addUndoEntry(entry);
    }
  }
  action_.reset();
  Engine::postEndMainThread();
}

std::shared_ptr<ThreadState> ActionEngine::threadState() {
  auto state = Engine::threadState();
  state->isAction = true;
  state->scanLine = scanLine_;
  return state;
}

void ActionEngine::layerPixelAt(double x, double y, int* px, int* py) const {
  const QPointF p = layer_->transform().inverseTransform().transformPoint(QPointF(x, y));
  *px = clampedPixel(std::floor(p.x()));
  *py = clampedPixel(std::floor(p.y()));
}

void ActionEngine::setBrushShape(const BrushShape& shape) {
  if (actionMode_ != kBrushMode || !action_ || !layer_) return;
  if (auto brush = std::dynamic_pointer_cast<BrushMask>(action_->getMask())) shape.setBrushMask(*brush, *layer_);
}

void ActionEngine::brushDownAt(double x, double y) {
  if (!action_ || !layer_) return;
  const QPointF p = layer_->transform().inverseTransform().transformPoint(QPointF(x, y));
  action_->brushDownAt(static_cast<float>(p.x()), static_cast<float>(p.y()));
}

void ActionEngine::applyBrushAt(double x, double y) {
  if (actionMode_ != kBrushMode || !action_ || !layer_) return;
  auto brush = std::dynamic_pointer_cast<BrushMask>(action_->getMask());
  if (!brush) return;
  int px, py;
  layerPixelAt(x, y, &px, &py);
  brush->resetProcessArea();
  brush->compositeAt(px, py);
  runEngine();
}

std::vector<QPoint> ActionEngine::brushStampsFrom(int x0, int y0, int x1, int y1) {
  const double dx = static_cast<double>(x1) - x0, dy = static_cast<double>(y1) - y0;
  // Both end points are stamped, however short the segment.
  const long long n = std::max(2LL, static_cast<long long>(HVRound(std::max(std::abs(dx), std::abs(dy)))) + 1);
  std::vector<QPoint> stamps;
  stamps.reserve(static_cast<size_t>(n));
  for (long long i = 0; i < n; ++i) {
    const double k = static_cast<double>(i) / static_cast<double>(n - 1);
    stamps.emplace_back(clampedPixel(HVRound(x0 + dx * k)), clampedPixel(HVRound(y0 + dy * k)));
  }
  return stamps;
}

void ActionEngine::applyBrushAt(double x0, double y0, double x1, double y1) {
  if (actionMode_ != kBrushMode || !action_ || !layer_) return;
  auto brush = std::dynamic_pointer_cast<BrushMask>(action_->getMask());
  if (!brush) return;
  int ax, ay, bx, by;
  layerPixelAt(x0, y0, &ax, &ay);
  layerPixelAt(x1, y1, &bx, &by);
  brush->resetProcessArea();
  for (const QPoint& p : brushStampsFrom(ax, ay, bx, by)) brush->compositeAt(p.x(), p.y());
  runEngine();
}

OV_REGISTER_CLASS(ActionEngine, Engine)
