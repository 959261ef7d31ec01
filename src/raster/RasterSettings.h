#pragma once
// The user's settings the raster core reads at the moment it needs them
// (so a change in the preference panel takes effect with the next use):
// undo limits, the edge behaviour of row caches and the resampling filter.
// The application's document preferences (app/DocPrefs) answer the same
// keys through these functions.
#include <cstdint>

namespace rastersettings {

// Undo levels always kept, and at most kept ("minUndo", "maxUndo").
int minUndoLevels();
int maxUndoLevels();
// Undo memory budget in bytes ("maxUndoMem" is stored in megabytes).
int64_t maxUndoMemory();
// Edge behaviour of row caches ("bWrap"): 0 zeros, 1 clamp, 2 tile.
int bitmapAccess();
// Filter of resampling kernels ("resampling"): 0 box ... 6 Lanczos 3.
int resampling();

}  // namespace rastersettings
