/*
 * Compares the name with the known ones in turn; white and black merge their calibrated and device
 * variants, while RGB separates them.
 */
#include "kit/HVColorSpaceCodes.h"

#include "platform/Color.h"

int HVColorSpaceFromNamedSpace(const std::string& name) {
  if (name == NSCalibratedWhiteColorSpace || name == NSDeviceWhiteColorSpace) return 0;
  if (name == NSCalibratedBlackColorSpace || name == NSDeviceBlackColorSpace) return 1;
  if (name == NSCalibratedRGBColorSpace) return 2;
  if (name == NSDeviceRGBColorSpace) return 3;
  if (name == NSDeviceCMYKColorSpace) return 4;
  return 5;
}
