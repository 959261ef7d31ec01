#include "app/DocPrefs.h"

#include "raster/RasterSettings.h"

DocPrefs& DocPrefs::sharedInstance() {
  static DocPrefs prefs;
  return prefs;
}

int DocPrefs::minUndoLevels() const { return rastersettings::minUndoLevels(); }

int DocPrefs::maxUndoLevels() const { return rastersettings::maxUndoLevels(); }

int64_t DocPrefs::maxUndoMemory() const { return rastersettings::maxUndoMemory(); }

int DocPrefs::bitmapAccess() const { return rastersettings::bitmapAccess(); }

int DocPrefs::resampling() const { return rastersettings::resampling(); }
