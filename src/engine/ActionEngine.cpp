/*
 * Runs one Action over the rows of a layer's bitmap in one of three modes: apply changes the
 * pixels, brush changes them through a mask built from stamps, and mask fills an intensity map
 * that becomes a new marquee. An init method fixes the mode and the data, and the document and
 * context setters take a snapshot of the selections. The main-thread launch step then builds mask
 * and action, runEngine() walks the rows, and the end steps publish the marquee or file the undo
 * entry. Brush calls run runEngine() directly, so they work only while the action exists.
 */
#include "engine/ActionEngine.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "document/BitmapMarquee.h"
#include "document/BrushMask.h"
#include "document/BrushShape.h"
#include "document/Context.h"
#include "document/Document.h"
#include "document/Layer.h"
#include "document/MarqueeGroup.h"
#include "document/MarqueeQuery.h"
#include "document/Mask.h"
#include "document/MutableIntensityMap.h"
#include "engine/Action.h"
#include "engine/ActionData.h"
#include "engine/ThreadState.h"
#include "kit/HVMaths.h"
#include "platform/ClassRegistry.h"
#include "raster/BitmapUndoEntry.h"
#include "raster/OBitmap.h"
#include "raster/UndoHistory.h"

namespace {
// Far outside any layer, yet far from int overflow when stamps are spread.
int clampedPixel(double v) {
  constexpr double kLimit = 1 << 30;
  // NaN would pass through clamp unchanged, and converting it to int is undefined.
  if (std::isnan(v)) return 0;
  return static_cast<int>(std::clamp(v, -kLimit, kLimit));
}
}  // namespace

ActionEngine::ActionEngine() = default;

bool ActionEngine::initWithEngineData(const EngineData& data) {
  Engine::initWithEngineData(data);
  actionClass_ = data.actionClass();
  if (!actionClass_) return false;
  // The job works on its own copy; data of a type other than ActionData fails the init.
  actionData_ = std::dynamic_pointer_cast<ActionData>(data.copy());
  if (!actionData_) return false;
  // A throwaway instance is asked whether it accepts the data. If the class yields no instance the
  // init still succeeds, and runEngine() later returns at once for want of an action.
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
  // Set after the shared init, which puts the engine into apply mode.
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
  // The setters may come in either order: the snapshot is taken once both values are present, and
  // again whenever one is replaced.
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
  // A direct call without a context falls back to the active marquees of the tree itself. When
  // marquee_ ends up null, the whole layer is worked on.
  const GroupObjectList active = context_ ? shownMarquees(*context_, root) : root.deepActiveLayers();
  marquee_ = std::dynamic_pointer_cast<MarqueeGroup>(root.copyTreeWithFilter(active));
}

void ActionEngine::preLaunchMainThread() {
  Engine::preLaunchMainThread();
  const std::shared_ptr<OBitmap> bitmap = layer_ ? layer_->bitmap() : nullptr;
  if (!bitmap || !actionClass_ || !actionData_) return;
  const int width = bitmap->pixelsWide(), height = bitmap->pixelsHigh();
  // Kept for postEndExecThread(), which places the mask marquee with it.
  layerTransform_ = layer_->transform();

  if (actionMode_ == kMaskMode) maskMap_ = MutableIntensityMap::initWithSize(width, height);

  std::shared_ptr<Mask> selection;
  if (marquee_) {
    selection = marquee_->maskForLayer(layer_->placement());
    // Selections that render to nothing select nothing, not the whole layer.
    if (!selection) selection = std::make_shared<Mask>(0, 0, 0, 0);
  }
  std::shared_ptr<Mask> mask;
  // A brush starts with its own mask over the whole layer and receives the selection only as a
  // template; the other modes use the selection's mask directly.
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

  // Mask mode writes to the map and not to the bitmap, so it needs no undo operation. Opening
  // comes after the action was created, so that a failed creation leaves no operation open; the
  // flag tells postEndMainThread() to close it.
  if (actionMode_ != kMaskMode) {
    bitmap->beginOperation();
    openedOperation_ = true;
  }

  action_->setSource(bitmap);  // also the ground
  action_->setDestination(bitmap);
  action_->setMask(std::move(mask));
  action_->setLayer(layer_);
  action_->setBrushMode(actionMode_ == kBrushMode);
  // The action's own step comes last because only now are its bitmap, mask, layer and mode in
  // place.
  action_->preLaunchMainThread();
}

void ActionEngine::preLaunchExecThread() {
  Engine::preLaunchExecThread();
  if (action_) action_->preLaunchExecThread();
}

void ActionEngine::runEngine() {
  if (!action_ || !action_->getMask() || !action_->getSource()) return;
  if (actionMode_ == kMaskMode && !maskMap_) return;
  const Mask& mask = *action_->getMask();
  // Only rows inside both the bitmap and the mask's process area are visited. With a height of 100
  // and an area from -5 to 20, rows 0 to 20 are run, and at y = 7 the progress is 7 / 21, a third.
  const int y0 = std::max(0, mask.processMinY());
  const int y1 = std::min(action_->getSource()->height() - 1, mask.processMaxY());
  if (y0 > y1 || abort_) return;
  const double rows = static_cast<double>(y1) - y0 + 1;
  for (int y = y0; y <= y1 && !abort_; ++y) {
    progress_ = (y - y0) / rows;
    if (actionMode_ == kMaskMode)
      action_->maskRow(y, *maskMap_);
    else
      action_->compositeRow(y);
    scanLine_ = y;
    // Stops and pauses take effect between rows, so no row is left half written by them.
    if (paused_) waitPause();
  }
}

void ActionEngine::postEndExecThread() {
  if (action_) action_->postEndExecThread();
  // Made after the action's own end step, and here rather than in postEndMainThread(), which then
  // only has to attach the marquee.
  if (actionMode_ == kMaskMode && maskMap_) maskMarquee_ = BitmapMarquee::initWithIntensityMap(maskMap_, layerTransform_);
  Engine::postEndExecThread();
}

void ActionEngine::postEndMainThread() {
  if (action_) action_->postEndMainThread();
  if (actionMode_ == kMaskMode) {
    if (maskMarquee_) {
      // The context's document takes precedence; the engine's own serves when there is no context.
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
      // The undo entry belongs with the layer's own document; the engine's is the fallback.
      Document* owner = layer_->document() ? layer_->document() : document_;
      if (owner) owner->undoHistory().addUndoEntry(entry);
    }
  }
  // From here on the brush methods do nothing, since they all check for an action.
  action_.reset();
  Engine::postEndMainThread();
}

std::shared_ptr<ThreadState> ActionEngine::threadState() {
  auto state = Engine::threadState();
  state->isAction = true;
  // The last row finished, or 0 before the first.
  state->scanLine = scanLine_;
  return state;
}

void ActionEngine::layerPixelAt(double x, double y, int* px, int* py) const {
  // The inverse transform leads from the coordinates the layer is placed in back to its pixels.
  // Rounding is downward, so -0.5 falls in pixel -1 and not in pixel 0, as truncation would have
  // it.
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
  // The action gets the fractional position, not the whole pixel that applyBrushAt() stamps.
  action_->brushDownAt(static_cast<float>(p.x()), static_cast<float>(p.y()));
}

void ActionEngine::applyBrushAt(double x, double y) {
  if (actionMode_ != kBrushMode || !action_ || !layer_) return;
  auto brush = std::dynamic_pointer_cast<BrushMask>(action_->getMask());
  if (!brush) return;
  int px, py;
  layerPixelAt(x, y, &px, &py);
  // runEngine() takes its rows from the process area, so the area is emptied first to keep rows of
  // earlier stamps out of this run.
  brush->resetProcessArea();
  brush->compositeAt(px, py);
  runEngine();
}

// Spaces the stamps at most one pixel apart along the longer axis, so that the stroke has no gaps.
// From (0, 0) to (3, 1) there are four: (0, 0), (1, 0), (2, 1), (3, 1).
std::vector<QPoint> ActionEngine::brushStampsFrom(int x0, int y0, int x1, int y1) {
  // Widened before subtracting: clamped end points can lie 2^31 apart, which does not fit an int.
  // The minimum of two stamps also keeps n - 1 below from being zero.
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
  // All stamps go into the mask before the single run, so a row touched by several of them is
  // composited once.
  for (const QPoint& p : brushStampsFrom(ax, ay, bx, by)) brush->compositeAt(p.x(), p.y());
  runEngine();
}

OV_REGISTER_CLASS(ActionEngine, Engine)
