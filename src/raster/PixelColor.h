#pragma once
// Colour arithmetic on single working pixels: platform colours, intensity,
// hue (tenths of a degree), saturation, brightness and the share of black.
// Values are 0..255 unless noted; integer divisions truncate. Only the two
// ...FromColor functions write a pixel's alpha byte.
#include "platform/Color.h"
#include "raster/PixelRow.h"

#include <cstdint>

// Calibrated RGB / device CMYK colours with components and alpha = byte / 255.
Color HVColorFromRGBAPixel(const RGBAPixel* pixel);
Color HVColorFromCMYKAPixel(const CMYKAPixel* pixel);
// The colour converted to calibrated RGB / device CMYK; each byte
// trunc(component * 255 + 0.5), alpha from the colour.
void HVRGBAPixelFromColor(const Color& color, RGBAPixel* pixel);
void HVCMYKAPixelFromColor(const Color& color, CMYKAPixel* pixel);

// R = 255 - K - C and so on, within 0..255; the RGBA alpha is left alone.
void HVConvertCMYKAToRGBAPixel(const CMYKAPixel* cmyka, RGBAPixel* rgba);
// C = 255 - R and so on, K = 0, then the share of black set to ratio.
void HVConvertRGBAToCMYKAPixel(const RGBAPixel* rgba, CMYKAPixel* cmyka, int ratio);

// K * 255 / (min(C, M, Y) + K): the share of black in the grey part.
int HVCMYKAPixelKRatio(const CMYKAPixel* pixel);
// Moves ink between K and the three colour inks so that the share becomes ratio.
void HVSetCMYKAPixelKRatio(CMYKAPixel* pixel, int ratio);

int HVRGBAPixelIntensity(const RGBAPixel* pixel);
int HVCMYKAPixelIntensity(const CMYKAPixel* pixel);
void HVSetRGBAPixelIntensity(RGBAPixel* pixel, int intensity);
void HVSetCMYKAPixelIntensity(CMYKAPixel* pixel, int intensity);

int HVRGBAPixelHue(const RGBAPixel* pixel);   // 0..3600, pure red 3600, grey 0
int HVCMYKAPixelHue(const CMYKAPixel* pixel);  // of (255 - C, 255 - M, 255 - Y)
void HVSetRGBAPixelHue(RGBAPixel* pixel, int hue);
void HVSetCMYKAPixelHue(CMYKAPixel* pixel, int hue);

int HVRGBAPixelSaturation(const RGBAPixel* pixel);
int HVCMYKAPixelSaturation(const CMYKAPixel* pixel);
void HVSetRGBAPixelSaturation(RGBAPixel* pixel, int saturation);
void HVSetCMYKAPixelSaturation(CMYKAPixel* pixel, int saturation);

int HVRGBAPixelBrightness(const RGBAPixel* pixel);
int16_t HVCMYKAPixelBrightness(const CMYKAPixel* pixel);  // 255 - K - min(C, M, Y); may be negative
void HVSetRGBAPixelBrightness(RGBAPixel* pixel, int brightness);
void HVSetCMYKAPixelBrightness(CMYKAPixel* pixel, int brightness);
