#pragma once
// The document preferences: settings of the document panes that the raster
// core and the document model read at the moment they need them, so a
// change in the preference panel takes effect with the next use.
#include <cstdint>

class DocPrefs {
 public:
  static DocPrefs& sharedInstance();

  // Undo levels always kept, and at most kept ("minUndo", "maxUndo").
  int minUndoLevels() const;
  int maxUndoLevels() const;
  // Undo memory budget in bytes ("maxUndoMem" is stored in megabytes).
  int64_t maxUndoMemory() const;
  // Edge behaviour of row caches ("bWrap"): 0 zeros, 1 clamp, 2 tile.
  int bitmapAccess() const;
  // Filter of resampling kernels ("resampling"): 0 box ... 6 Lanczos 3.
  int resampling() const;
  // Unit of the document windows' rulers ("rulerUnit"): 0 inches,
  // 1 centimetres, 2 points, 3 picas.
  int defaultMeasurementUnit() const;

 private:
  DocPrefs() = default;
  DocPrefs(const DocPrefs&) = delete;
  DocPrefs& operator=(const DocPrefs&) = delete;
};
