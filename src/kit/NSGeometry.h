#pragma once
// The platform's geometry values with single-precision fields.
struct NSPoint {
  float x = 0, y = 0;
  bool operator==(const NSPoint&) const = default;
};
struct NSSize {
  float width = 0, height = 0;
  bool operator==(const NSSize&) const = default;
};
struct NSRect {
  NSPoint origin;
  NSSize size;
  bool operator==(const NSRect&) const = default;
};
