#pragma once
// Gradient backdrops for views: an image that runs from one colour to
// another horizontally, vertically or diagonally, in grey when both colours
// are grey, and in the monochrome grey on displays without colour or 8 bits.
#include <QImage>
#include <QSizeF>

#include "platform/Color.h"

// What the deepest display can show.
struct HVDisplayDepth {
  int colorComponents;  // 1 grey, 3 colour
  int bitsPerSample;
};
// The deepest of the screens (24-bit colour without any).
HVDisplayDepth HVDefaultDepthLimit();

// A new image of round(width) × round(height) pixels (null when either is
// below 1). Types: 3 color1 left to color2 right; 4 top left to bottom
// right; 5 top to bottom; 6 top right to bottom left; 0, 1, 2 and 7 the
// same as 4, 5, 6 and 3 with the colours swapped; any other type plain
// color1. Grey when both colours are grey (Format_Grayscale8), else
// Format_RGB888. With `shared`, an earlier shared background of the same
// pixel size, colours and type is answered instead of a new one.
QImage newBackground(const Color& color1, const Color& color2, QSizeF size, int type, bool shared);
// The same for a given display depth.
QImage newBackground(const Color& color1, const Color& color2, QSizeF size, int type, bool shared,
                     HVDisplayDepth depth);

// The grey used on displays of fewer than 8 bits without colour, kept in
// 1/255 steps; 170/255 at start.
void setMonochromeGray(double gray);
double monochromeGray();
