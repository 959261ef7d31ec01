#pragma once
// A short text that characterises an image: one character per cell of a
// coarse grid, each giving the cell's mean red, green and blue in four
// levels, so that similar images have similar texts.
#include <string>

#include "platform/BitmapImageRep.h"

// signatureWithResolution 3 followed by signatureWithResolution 5: 34 characters.
std::string imageSignature(const BitmapImageRep& bitmap);
// n × n characters, cell rows from the top, each from digitForArea over the
// cell grown by half its size on every side (neighbouring areas overlap).
std::string signatureWithResolution(const BitmapImageRep& bitmap, int n);
// '0' + 16 × green + 4 × red + blue of the mean colour over columns xMin ..
// xMax − 1 and memory rows yMin .. yMax − 1 (clipped into the bitmap), each
// mean shifted right by 6: "0" for black up to "o" for white. CMYK pixels
// count as 255 − C − K and so on, unclamped.
char digitForArea(const BitmapImageRep& bitmap, int xMin, int xMax, int yMin, int yMax);
