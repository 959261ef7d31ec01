#pragma once
// One sample plane of a platform bitmap as a bitmap of its own.
//
// Planes are numbered as the bitmap stores its samples: the colour samples
// (white or black; R, G, B; C, M, Y, K) and then alpha. Values are the
// straight ones, so a black bitmap's plane reads as white-based grey.
#include <memory>

#include "platform/BitmapImageRep.h"
#include "raster/HVBitmap.h"

// A new 8-bit single-sample calibrated-white bitmap of the bitmap's size
// holding plane p; nil for p outside 0 .. samplesPerPixel − 1.
std::shared_ptr<HVBitmap> extractPlane(const BitmapImageRep& bitmap, int p);
// With keepBitmapType NO, extractPlane. With YES a new bitmap of the
// receiver's own layout that holds only plane p: the other colour samples
// zero, alpha opaque (or, for the alpha plane, the colours zero and alpha
// kept). A grey bitmap's plane 0 keeps its grey.
std::shared_ptr<HVBitmap> extractPlane(const BitmapImageRep& bitmap, int p, bool keepBitmapType);
