/*
 * Answers each preference by asking its source anew at every call and keeps no copy: the raster
 * settings for undo, bitmap access and resampling, the user defaults for the ruler unit.
 */
#include "app/DocPrefs.h"

#include "platform/UserDefaults.h"
#include "raster/RasterSettings.h"

namespace {
constexpr int kInitialRulerUnit = 2;  // points, until the pane stores its choice
}  // namespace

DocPrefs& DocPrefs::sharedInstance() {
  static DocPrefs prefs;
  return prefs;
}

int DocPrefs::minUndoLevels() const { return rastersettings::minUndoLevels(); }

int DocPrefs::maxUndoLevels() const { return rastersettings::maxUndoLevels(); }

int64_t DocPrefs::maxUndoMemory() const { return rastersettings::maxUndoMemory(); }

int DocPrefs::bitmapAccess() const { return rastersettings::bitmapAccess(); }

int DocPrefs::resampling() const { return rastersettings::resampling(); }

int DocPrefs::defaultMeasurementUnit() const {
  UserDefaults& defaults = UserDefaults::standardUserDefaults();
  // Asks for the key first, since a stored 0 means inches and must not pass for a missing choice.
  return defaults.hasKey("rulerUnit") ? defaults.integerForKey("rulerUnit") : kInitialRulerUnit;
}
