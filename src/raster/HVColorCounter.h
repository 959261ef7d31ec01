#pragma once
// The number of distinct colours of a platform bitmap, alpha ignored.
//
// Each colour sets one bit of a map of 2^24 bits (HVColorMapBytes bytes,
// zeroed by the caller), the bit R + 256 G + 65536 B. CMYK pixels count as
// the RGB they give: R = max(0, 255 - (C + K)) and so on.
#include "platform/BitmapImageRep.h"

inline constexpr int HVColorMapBytes = (1 << 24) / 8;

int numberOfColors(const BitmapImageRep& bitmap);

// The builders numberOfColors chooses between. buildRGBColorMap takes any
// bitmap that is not CMYK and uses the stored bytes directly for 8-bit
// meshed RGB without alpha.
void buildRGBColorMap(const BitmapImageRep& bitmap, unsigned char* map);
void buildRGB8MeshedColorMap(const BitmapImageRep& bitmap, unsigned char* map);
void buildCMYKColorMap(const BitmapImageRep& bitmap, unsigned char* map);
