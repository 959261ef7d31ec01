#pragma once
// Colour key strings: the text form of a colour wherever one is kept in a
// setting or a parameter dictionary.
//   "RGB 1.000 0.500 0.000"            calibrated RGB
//   "CMYK 0.000 0.000 0.000 1.000"     device CMYK
//   ... " A 0.500"                     appended only when alpha is below 1
#include "platform/Color.h"

#include <optional>
#include <string>

// Device CMYK colours take the CMYK form; every other colour is written as
// its calibrated RGB conversion.
std::string keyString(const Color& color);

// The colour a key string describes, without clamping: device CMYK for the
// CMYK form, calibrated RGB for the RGB form; nil for nil or for a text that
// begins with neither word. Missing numbers read as 0, a missing alpha as 1.
std::optional<Color> colorFromKeyString(const std::optional<std::string>& text);

bool isCMYKColor(const Color& color);  // the colour-space name is the device CMYK space's
bool isRGBColor(const Color& color);   // !isCMYKColor
