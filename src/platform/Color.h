#pragma once
// The platform's colour object and colour-space names: a colour in one
// colour space with float components in 0..1 and an alpha.
#include <array>
#include <optional>
#include <string>

class QColor;

// Colour-space names, as bitmaps and colours carry them.
inline const std::string NSCalibratedWhiteColorSpace = "NSCalibratedWhiteColorSpace";
inline const std::string NSDeviceWhiteColorSpace = "NSDeviceWhiteColorSpace";
inline const std::string NSCalibratedBlackColorSpace = "NSCalibratedBlackColorSpace";
inline const std::string NSDeviceBlackColorSpace = "NSDeviceBlackColorSpace";
inline const std::string NSCalibratedRGBColorSpace = "NSCalibratedRGBColorSpace";
inline const std::string NSDeviceRGBColorSpace = "NSDeviceRGBColorSpace";
inline const std::string NSDeviceCMYKColorSpace = "NSDeviceCMYKColorSpace";

class Color {
 public:
  enum class Space { CalibratedWhite, DeviceWhite, CalibratedBlack, DeviceBlack, CalibratedRGB, DeviceRGB, DeviceCMYK };

  Color() = default;  // clear: calibrated white 0, alpha 0
  static Color calibratedWhite(float white, float alpha);
  static Color deviceWhite(float white, float alpha);
  static Color calibratedRGB(float r, float g, float b, float alpha);
  static Color deviceRGB(float r, float g, float b, float alpha);
  static Color deviceCMYK(float c, float m, float y, float k, float alpha);
  static Color clearColor() { return Color(); }
  static Color blackColor() { return calibratedWhite(0, 1); }
  static Color whiteColor() { return calibratedWhite(1, 1); }

  Space space() const { return space_; }
  const std::string& colorSpaceName() const;
  // The space for a platform colour-space name, or nothing for an unknown name.
  static std::optional<Space> spaceForName(const std::string& name);
  // Colour components of a colour-space name, without alpha; 0 for an unknown name.
  static int componentsForColorSpaceName(const std::string& name);

  int numberOfComponents() const;  // without alpha
  float component(int i) const { return c_[static_cast<size_t>(i)]; }
  float alpha() const { return alpha_; }
  Color withAlpha(float alpha) const;

  // Named accessors for the colour's own space (no conversion).
  float whiteComponent() const { return c_[0]; }
  float redComponent() const { return c_[0]; }
  float greenComponent() const { return c_[1]; }
  float blueComponent() const { return c_[2]; }
  float cyanComponent() const { return c_[0]; }
  float magentaComponent() const { return c_[1]; }
  float yellowComponent() const { return c_[2]; }
  float blackComponent() const { return c_[3]; }

  // The colour converted to another space, with the naive device
  // conversions: from CMYK each RGB channel is 1 - min(1, ink + K); to CMYK
  // K = 1 - max(R, G, B) and each ink (1 - channel - K) / (1 - K).
  Color usingColorSpace(Space space) const;
  std::optional<Color> usingColorSpaceName(const std::string& name) const;

  QColor toQColor() const;
  static Color fromQColor(const QColor& color);  // calibrated RGB

  bool operator==(const Color& o) const {
    return space_ == o.space_ && c_ == o.c_ && alpha_ == o.alpha_;
  }

 private:
  Color(Space s, std::array<float, 4> c, float a) : space_(s), c_(c), alpha_(a) {}
  Space space_ = Space::CalibratedWhite;
  std::array<float, 4> c_{0, 0, 0, 0};
  float alpha_ = 0;
};
