#pragma once
// Filling a platform bitmap, or a rectangle of it, with one colour in the
// bitmap's own colour space: device CMYK for a CMYK bitmap, calibrated RGB
// otherwise, alpha included.
#include "platform/BitmapImageRep.h"
#include "platform/Color.h"

// The rectangle's origin (x, y) is its lower-left corner, y counted from the
// bottom of the bitmap. It is clipped to the bitmap; an empty rectangle
// writes nothing.
void clearRectangle(BitmapImageRep& bitmap, int x, int y, int width, int height, const Color& color);
// The whole bitmap.
void clearWithColor(BitmapImageRep& bitmap, const Color& color);
