#pragma once
// Small framed colour samples, for colour wells, lists and colour drags.
#include <QImage>
#include <QSize>

#include "platform/Color.h"

// 12 × 12.
QSize colorSwatchSize();
// A new 12 × 12 image, black, with the colour's swatch inset by one point
// on every side (a one-point black frame). A translucent colour is drawn
// over its opaque self in the lower right half, so its opacity shows.
QImage colorSwatchImage(const Color& color);
// The swatch of the colour's key string, made on the first request and kept
// for the whole run: colours with equal key strings share one image.
QImage sharedColorSwatchImage(const Color& color);
