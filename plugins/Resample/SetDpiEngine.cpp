/*
 * Gives the layer a new resolution by replacing the scale of its transform and keeping its centre
 * in place, with an undo entry made before launch.
 */
#include "SetDpiEngine.h"

#include "DpiUndoEntry.h"
#include "ResampleParameters.h"
#include "document/documents/Document.h"
#include "document/layers/Layer.h"
#include "platform/ClassRegistry.h"
#include "raster/UndoHistory.h"

#include <cmath>

OV_REGISTER_CLASS(SetDpiEngine, Engine)

bool SetDpiEngine::initWithEngineData(const EngineData& data) {
  if (!LayerModifierEngine::initWithEngineData(data)) return false;
  dpi_ = data.doubleForKey(resample::dpiKey);
  return true;
}

void SetDpiEngine::preLaunchMainThread() {
  LayerModifierEngine::preLaunchMainThread();
  if (!source_) return;
  // The panel writes at least 1; stored data of 0 or below must not reach the scale.
  if (!std::isfinite(dpi_) || dpi_ <= 0) return refuse();
  undo_ = std::make_shared<DpiUndoEntry>(layer_);
}

void SetDpiEngine::installResult() {
  // Read before the transform changes and set again last, because the new scale would otherwise
  // shift the centre.
  const QPointF center = layer_->centerPoint();
  HVAffineTransform t = layer_->transform().unscaledTransform();
  // At 144 dpi the scale is 72 / 144 = 0.5.
  t.appendScaleBy(72.0 / dpi_);
  layer_->setTransform(t);
  if (Document* history = historyDocument()) history->undoHistory().addUndoEntry(undo_);
  layer_->assignNewBitmap(layer_->bitmap());
  layer_->setCenterPoint(center);
}
