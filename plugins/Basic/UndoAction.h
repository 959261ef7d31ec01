#pragma once
// The undo brush: paints with the pixels the layer had `level` bitmap
// changes ago. Each run reads the current pixels and lays over them, most
// recent first, what the layer's last `level` bitmap undo entries saved;
// entries of other layers and other kinds are skipped.
//
// The history's entries and its position are taken on the main thread when
// the run starts: the worker never reads the live history.
#include "engine/core/Action.h"

#include <vector>

class OBitmap;
class UndoEntry;

class UndoAction : public Action {
 public:
  // Takes the level (plus the undo brushes made since the brush was
  // selected, when adjusting).
  void initWithEngineData(const std::shared_ptr<ActionData>& data) override;
  // Counts this one unless it runs in a quick preview.
  void preLaunchMainThread() override;
  void getRGBAPixel(RGBAPixel* pixels, int x, int y, int count) override;
  void getCMYKAPixel(CMYKAPixel* pixels, int x, int y, int count) override;
  void postEndMainThread() override;

  std::shared_ptr<OBitmap> layerBitmap;
  std::vector<std::shared_ptr<UndoEntry>> levels;  // the history's entries, oldest first
  int level = 1;
  int current = 0;  // how many entries are done

 private:
  template <class Pixel>
  void restoreRun(Pixel* pixels, int x, int y, int count);
};
