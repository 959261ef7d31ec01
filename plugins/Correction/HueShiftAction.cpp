#include "HueShiftAction.h"

#include "CorrectionParameters.h"
#include "engine/core/ActionData.h"
#include "kit/HVMaths.h"
#include "platform/ClassRegistry.h"
#include "raster/PixelColor.h"

#include <cmath>

OV_REGISTER_CLASS(HueShiftAction, Action)

void HueShiftAction::initWithEngineData(const std::shared_ptr<ActionData>& data) {
  Action::initWithEngineData(data);
  wantsRow = true;
  if (!data) return;
  const double degrees = data->doubleForKey(hueshift::hueShiftKey);
  // Angles from files may be any number: more than a turn wraps, so one
  // addition or subtraction of a turn brings any hue back.
  if (!std::isfinite(degrees)) return;
  hueShift = int(HVRound(10.0 * std::fmod(degrees, 360.0))) % 3600;
}

int HueShiftAction::turned(int hue) const {
  int h = hue + hueShift;
  if (h > 3599) h -= 3600;
  if (h < 0) h += 3600;
  return h;
}

// Hues are whole tenths: setting a pixel's own hue again may move its middle
// channel by one, so a whole turn leaves the row as it is.
void HueShiftAction::getRGBAPixel(RGBAPixel* pixels, int, int, int count) {
  if (hueShift == 0) return;
  for (int i = 0; i < count; ++i) HVSetRGBAPixelHue(&pixels[i], turned(HVRGBAPixelHue(&pixels[i])));
}

void HueShiftAction::getCMYKAPixel(CMYKAPixel* pixels, int, int, int count) {
  if (hueShift == 0) return;
  for (int i = 0; i < count; ++i) HVSetCMYKAPixelHue(&pixels[i], turned(HVCMYKAPixelHue(&pixels[i])));
}
