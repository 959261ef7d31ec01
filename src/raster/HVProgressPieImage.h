#pragma once
// The ring-shaped progress indicator of the scheduler's job cells: the part
// done runs clockwise from straight up through a hue ramp (white when
// monochrome) that fades to black at its end; the rest of the ring is black.
#include <QImage>
#include <QSizeF>

#include <optional>
#include <string>

// A floor(width) × floor(height) premultiplied RGBA image for progress p
// (limited to 0 … 1); null when either side is below one pixel. Progress is
// quantised to the steps the ring can show, and images of up to 255 steps
// are kept and answered again.
QImage progressPie(double progress, QSizeF size, bool monochrome);

// The key a pie is kept under: "%d/%d %dx%d" of the step reached, the number
// of steps and the pixel size.
std::string progressPieCacheKey(double progress, QSizeF size);
// A kept pie, by its key; colour and monochrome pies are kept apart.
std::optional<QImage> cachedProgressPie(const std::string& key, bool monochrome);
