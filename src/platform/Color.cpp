/*
 * Builds colours in several spaces and converts between them by way of RGB. A value carries its
 * space, four component slots of which one, three or four are in use, and an alpha that
 * conversions pass on unchanged. Calibrated and device variants of a space go through the same
 * arithmetic. Names map to spaces and back, and an unknown name gives an empty optional or a count
 * of 0.
 */
#include "platform/Color.h"

#include <QColor>

#include <algorithm>

namespace {
float clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }
}  // namespace

Color Color::calibratedWhite(float w, float a) { return Color(Space::CalibratedWhite, {w, 0, 0, 0}, a); }
Color Color::deviceWhite(float w, float a) { return Color(Space::DeviceWhite, {w, 0, 0, 0}, a); }
Color Color::calibratedRGB(float r, float g, float b, float a) { return Color(Space::CalibratedRGB, {r, g, b, 0}, a); }
Color Color::deviceRGB(float r, float g, float b, float a) { return Color(Space::DeviceRGB, {r, g, b, 0}, a); }
Color Color::deviceCMYK(float c, float m, float y, float k, float a) {
  return Color(Space::DeviceCMYK, {c, m, y, k}, a);
}

const std::string& Color::colorSpaceName() const {
  switch (space_) {
    case Space::CalibratedWhite: return NSCalibratedWhiteColorSpace;
    case Space::DeviceWhite: return NSDeviceWhiteColorSpace;
    case Space::CalibratedBlack: return NSCalibratedBlackColorSpace;
    case Space::DeviceBlack: return NSDeviceBlackColorSpace;
    case Space::CalibratedRGB: return NSCalibratedRGBColorSpace;
    case Space::DeviceRGB: return NSDeviceRGBColorSpace;
    case Space::DeviceCMYK: return NSDeviceCMYKColorSpace;
  }
  return NSCalibratedWhiteColorSpace;
}

std::optional<Color::Space> Color::spaceForName(const std::string& n) {
  if (n == NSCalibratedWhiteColorSpace) return Space::CalibratedWhite;
  if (n == NSDeviceWhiteColorSpace) return Space::DeviceWhite;
  if (n == NSCalibratedBlackColorSpace) return Space::CalibratedBlack;
  if (n == NSDeviceBlackColorSpace) return Space::DeviceBlack;
  if (n == NSCalibratedRGBColorSpace) return Space::CalibratedRGB;
  if (n == NSDeviceRGBColorSpace) return Space::DeviceRGB;
  if (n == NSDeviceCMYKColorSpace) return Space::DeviceCMYK;
  return std::nullopt;
}

int Color::componentsForColorSpaceName(const std::string& name) {
  auto s = spaceForName(name);
  if (!s) return 0;
  // The components are irrelevant here; a temporary colour is built only to reuse the count in
  // numberOfComponents().
  return Color(*s, {0, 0, 0, 0}, 0).numberOfComponents();
}

int Color::numberOfComponents() const {
  switch (space_) {
    case Space::CalibratedRGB:
    case Space::DeviceRGB: return 3;
    case Space::DeviceCMYK: return 4;
    default: return 1;
  }
}

Color Color::withAlpha(float a) const { return Color(space_, c_, a); }

Color Color::usingColorSpace(Space target) const {
  // Returning before any arithmetic keeps the components exact, including values outside 0..1.
  if (target == space_) return *this;
  // Bring the colour to RGB first, then to the target.
  float r, g, b;
  switch (space_) {
    case Space::CalibratedWhite:
    case Space::DeviceWhite: r = g = b = c_[0]; break;
    case Space::CalibratedBlack:
    // Black spaces count ink rather than light, so black 0.25 becomes 0.75 in each RGB channel.
    case Space::DeviceBlack: r = g = b = 1.0f - c_[0]; break;
    case Space::DeviceCMYK:
      // Ink and K add up and saturate at 1: CMYK (0.2, 0, 0, 0.3) gives RGB (0.5, 0.7, 0.7).
      r = 1.0f - std::min(1.0f, c_[0] + c_[3]);
      g = 1.0f - std::min(1.0f, c_[1] + c_[3]);
      b = 1.0f - std::min(1.0f, c_[2] + c_[3]);
      break;
    default: r = c_[0], g = c_[1], b = c_[2]; break;
  }
  switch (target) {
    case Space::CalibratedRGB:
    case Space::DeviceRGB: return Color(target, {r, g, b, 0}, alpha_);
    case Space::CalibratedWhite:
    case Space::DeviceWhite: {
      // White to white passes its component straight on, avoiding the rounding of a weighted sum.
      // Other sources use luma weights, which add up to 1, so a grey keeps its level.
      float w = space_ == Space::CalibratedWhite || space_ == Space::DeviceWhite ? c_[0]
                                                                                 : 0.299f * r + 0.587f * g + 0.114f * b;
      return Color(target, {clamp01(w), 0, 0, 0}, alpha_);
    }
    case Space::CalibratedBlack:
    case Space::DeviceBlack: {
      // Luma first, then inverted into ink: pure red has luma 0.299 and becomes black 0.701.
      float w = 0.299f * r + 0.587f * g + 0.114f * b;
      return Color(target, {clamp01(1.0f - w), 0, 0, 0}, alpha_);
    }
    case Space::DeviceCMYK: {
      float k = 1.0f - std::max({r, g, b});
      // With K at 1 the divisions below would be by zero, so black is given as K alone.
      if (k >= 1.0f) return Color(target, {0, 0, 0, 1}, alpha_);
      // For RGB (0.5, 0.25, 0), K is 0.5 and the inks come out as (0, 0.5, 1).
      return Color(target, {(1 - r - k) / (1 - k), (1 - g - k) / (1 - k), (1 - b - k) / (1 - k), k}, alpha_);
    }
  }
  return *this;
}

std::optional<Color> Color::usingColorSpaceName(const std::string& name) const {
  auto s = spaceForName(name);
  if (!s) return std::nullopt;
  return usingColorSpace(*s);
}

QColor Color::toQColor() const {
  Color rgb = usingColorSpace(Space::CalibratedRGB);
  // The factories accept components of any size, so they are brought into 0..1 before Qt sees
  // them.
  return QColor::fromRgbF(clamp01(rgb.c_[0]), clamp01(rgb.c_[1]), clamp01(rgb.c_[2]), clamp01(alpha_));
}

Color Color::fromQColor(const QColor& q) {
  return calibratedRGB(static_cast<float>(q.redF()), static_cast<float>(q.greenF()), static_cast<float>(q.blueF()),
                       static_cast<float>(q.alphaF()));
}
