/*
 * Paints with the layer's pixels as they were a number of bitmap changes ago. preLaunchMainThread
 * takes the undo levels and the current position, and restoreRun starts from the present pixels
 * and lets matching entries write over them, newest first. postEndMainThread lets go of the bitmap
 * and the levels.
 */
#include "UndoAction.h"

#include "BasicParameters.h"
#include "UndoInterface.h"
#include "document/documents/Document.h"
#include "document/layers/Layer.h"
#include "engine/core/ActionData.h"
#include "engine/jobs/PreviewDocument.h"
#include "platform/ClassRegistry.h"
#include "raster/BitmapUndoEntry.h"
#include "raster/OBitmap.h"
#include "raster/UndoHistory.h"

OV_REGISTER_CLASS(UndoAction, Action)

void UndoAction::initWithEngineData(const std::shared_ptr<ActionData>& data) {
  Action::initWithEngineData(data);
  level = data ? data->intForKey(undobrush::undoLevelKey) : 1;
  // The counter is raised only in preLaunchMainThread, so an action does not count itself.
  if (data && data->boolForKey(undobrush::levelAdjustKey)) level += UndoInterface::undoCounter();
}

void UndoAction::preLaunchMainThread() {
  Action::preLaunchMainThread();
  levels.clear();
  current = 0;
  layerBitmap = layer ? layer->bitmap() : nullptr;
  Document* document = layer ? layer->document() : nullptr;
  // A quick preview shows what the next stroke would do; it adds no step
  // to the user's history, so it is no undo-brush action to skip.
  if (!dynamic_cast<PreviewDocument*>(document)) UndoInterface::incrementUndoCounter();
  if (!document) return;
  const UndoHistory& history = document->undoHistory();
  levels = history.undoLevels();
  // Kept within levels, since restoreRun indexes from current - 1 downwards.
  current = std::min(history.currentLevel(), int(levels.size()));
}

template <class Pixel>
void UndoAction::restoreRun(Pixel* pixels, int x, int y, int count) {
  // The pixel kinds are told apart by size, so this holds only while their sizes differ.
  constexpr bool rgba = sizeof(Pixel) == sizeof(RGBAPixel);
  PixelSource* now = layerBitmap ? static_cast<PixelSource*>(layerBitmap.get()) : source.get();
  if constexpr (rgba)
    now->getRGBAPixel(pixels, x, y, count);
  else
    now->getCMYKAPixel(pixels, x, y, count);
  if (!layerBitmap) return;
  int found = 0;
  // Only entries for this bitmap count towards level. With level 2, current 5 and matches at 4 and
  // 2, entry 3 is passed over, 4 is applied, then 2, and the loop stops. A level of 0 or less
  // leaves the present pixels, and too few matches give the oldest state found.
  for (int i = current - 1; found < level && i >= 0; --i) {
    const auto* entry = dynamic_cast<const BitmapUndoEntry*>(levels[size_t(i)].get());
    if (!entry || !entry->handlesBitmap(layerBitmap.get())) continue;
    ++found;
    if constexpr (rgba)
      entry->getRGBAPixel(pixels, x, y, count);
    else
      entry->getCMYKAPixel(pixels, x, y, count);
  }
}

void UndoAction::getRGBAPixel(RGBAPixel* pixels, int x, int y, int count) { restoreRun(pixels, x, y, count); }
void UndoAction::getCMYKAPixel(CMYKAPixel* pixels, int x, int y, int count) { restoreRun(pixels, x, y, count); }

void UndoAction::postEndMainThread() {
  layerBitmap.reset();
  levels.clear();
  Action::postEndMainThread();
}
