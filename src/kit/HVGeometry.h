#pragma once
// Rectangle arithmetic on the platform's single-precision geometry.
#include "kit/NSGeometry.h"

// (x − 0.5, y − 0.5), each truncated toward zero: 10.0 gives 9.
NSPoint HVIntegralPoint(NSPoint point);
// (w + 0.5, h + 0.5), each truncated toward zero.
NSSize HVIntegralSize(NSSize size);
// Origin by HVIntegralPoint, size by HVIntegralSize.
NSRect HVIntegralRect(NSRect rect);
// YES when b lies inside a, edges included.
bool HVContainsRect(NSRect a, NSRect b);
// The rectangle two corners span: the smaller x and y, the absolute differences.
NSRect HVRectFromPoints(NSPoint p, NSPoint q);
