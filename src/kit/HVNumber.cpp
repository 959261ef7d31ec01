/*
 * Holds either an integer or a double, chosen by isInteger_, and leaves the other field at 0. The
 * accessors and plainDescription pick the field by that flag; description only adds quotes to
 * plainDescription.
 */
#include "kit/HVNumber.h"

#include <charconv>
#include <cmath>
#include <limits>

HVNumber HVNumber::numberWithInt(int value) {
  HVNumber n;
  n.integer_ = value;
  return n;
}

HVNumber HVNumber::numberWithDouble(double value) {
  HVNumber n;
  n.isInteger_ = false;
  n.real_ = value;
  return n;
}

int HVNumber::intValue() const {
  if (isInteger_) return int(integer_);
  // Truncated toward zero; out-of-range and NaN values saturate instead of
  // being undefined.
  if (std::isnan(real_)) return 0;
  if (real_ >= double(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
  if (real_ <= double(std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();
  return int(real_);
}

double HVNumber::doubleValue() const { return isInteger_ ? double(integer_) : real_; }

std::string HVNumber::plainDescription() const {
  char buf[64];
  std::to_chars_result r = isInteger_ ? std::to_chars(buf, buf + sizeof buf, integer_)
                                      : std::to_chars(buf, buf + sizeof buf, real_, std::chars_format::general, 16);
  // to_chars writes no terminating NUL, so r.ptr marks the end of the text.
  return std::string(buf, r.ptr);
}

std::string HVNumber::description() const {
  std::string d = plainDescription();
  if (!d.empty() && d.front() == '"') return d;
  return '"' + d + '"';
}

bool HVNumber::operator==(const HVNumber& other) const {
  if (isInteger_ && other.isInteger_) return integer_ == other.integer_;
  // Mixed kinds compare as doubles, so the integer 2 equals 2.0; a NaN is not equal even to
  // itself.
  return doubleValue() == other.doubleValue();
}
