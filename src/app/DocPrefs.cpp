#include "app/DocPrefs.h"

#include "platform/UserDefaults.h"

#include <string>

namespace {

// The pane's initial values, in force until the pane first stores its fields.
constexpr int kInitialMinUndo = 1;
constexpr int kInitialMaxUndo = 20;
constexpr int kInitialMaxUndoMem = 256;  // megabytes
constexpr int kInitialRulerUnit = 2;     // points

int storedInt(const char* key, int initial) {
  UserDefaults& defaults = UserDefaults::standardUserDefaults();
  return defaults.hasKey(key) ? defaults.integerForKey(key) : initial;
}

}  // namespace

DocPrefs& DocPrefs::sharedInstance() {
  static DocPrefs prefs;
  return prefs;
}

int DocPrefs::minUndoLevels() const { return storedInt("minUndo", kInitialMinUndo); }

int DocPrefs::maxUndoLevels() const { return storedInt("maxUndo", kInitialMaxUndo); }

int64_t DocPrefs::maxUndoMemory() const {
  // In 64 bits: 2048 MB and more would overflow an int; a negative setting
  // is no budget at all.
  const int megabytes = storedInt("maxUndoMem", kInitialMaxUndoMem);
  return megabytes > 0 ? static_cast<int64_t>(megabytes) << 20 : 0;
}

int DocPrefs::bitmapAccess() const { return storedInt("bWrap", 0); }

int DocPrefs::resampling() const { return storedInt("resampling", 0); }

int DocPrefs::defaultMeasurementUnit() const { return storedInt("rulerUnit", kInitialRulerUnit); }
