#pragma once
// Per-channel histograms of a platform bitmap: five arrays of 256 counts of
// straight 8-bit values. CMYK bitmaps count C, M, Y, K and alpha in arrays
// 0..4; every other bitmap R, G, B and alpha in arrays 0..3 (a grey level
// counts in R, G and B) with array 4 left at 0. Samples narrower than 8
// bits are scaled to 0..255; a bitmap without alpha counts every pixel at
// alpha 255.
#include "platform/BitmapImageRep.h"

void imageHistogram(const BitmapImageRep& bitmap, int counts[5][256]);
