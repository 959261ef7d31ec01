#include "raster/RasterSettings.h"

#include "platform/UserDefaults.h"

namespace {

// The pane's initial values, in force until the pane first stores its fields.
constexpr int kInitialMinUndo = 1;
constexpr int kInitialMaxUndo = 20;
constexpr int kInitialMaxUndoMem = 256;  // megabytes

int storedInt(const char* key, int initial) {
  UserDefaults& defaults = UserDefaults::standardUserDefaults();
  return defaults.hasKey(key) ? defaults.integerForKey(key) : initial;
}

}  // namespace

namespace rastersettings {

int minUndoLevels() { return storedInt("minUndo", kInitialMinUndo); }

int maxUndoLevels() { return storedInt("maxUndo", kInitialMaxUndo); }

int64_t maxUndoMemory() {
  // In 64 bits: 2048 MB and more would overflow an int; a negative setting
  // is no budget at all.
  const int megabytes = storedInt("maxUndoMem", kInitialMaxUndoMem);
  return megabytes > 0 ? static_cast<int64_t>(megabytes) << 20 : 0;
}

int bitmapAccess() { return storedInt("bWrap", 0); }

int resampling() { return storedInt("resampling", 0); }

}  // namespace rastersettings
