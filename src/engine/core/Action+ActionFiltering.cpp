// Action(ActionFiltering): the channel filters, which choose what of the
// blended result survives over the ground.
#include "engine/core/Action.h"
#include "raster/PixelColor.h"

namespace {

// Take one property of R, then R becomes G with that property.
template <typename Pixel, typename Get, typename Set>
void keepProperty(const Pixel* g, Pixel* r, int count, Get get, Set set) {
  for (int i = 0; i < count; ++i) {
    // The property has to be read first, because the next line replaces the whole pixel, alpha
    // included, with the ground's.
    const int value = get(&r[i]);
    r[i] = g[i];
    set(&r[i], value);
  }
}

}  // namespace

// Builds the new pixel from both inputs before assigning it, so R's red is still the blended one
// when read. With R (10, 20, 30) over G (90, 80, 70) the colours become (10, 80, 70), and alpha is
// the ground's.
void Action::filterRGBAred(const RGBAPixel* g, RGBAPixel* r, int count) {
  for (int i = 0; i < count; ++i) r[i] = {r[i].r, g[i].g, g[i].b, g[i].a};
}
void Action::filterRGBAgreen(const RGBAPixel* g, RGBAPixel* r, int count) {
  for (int i = 0; i < count; ++i) r[i] = {g[i].r, r[i].g, g[i].b, g[i].a};
}
void Action::filterRGBAblue(const RGBAPixel* g, RGBAPixel* r, int count) {
  for (int i = 0; i < count; ++i) r[i] = {g[i].r, g[i].g, r[i].b, g[i].a};
}
void Action::filterRGBAhue(const RGBAPixel* g, RGBAPixel* r, int count) {
  keepProperty(g, r, count, HVRGBAPixelHue, HVSetRGBAPixelHue);
}
// Keeping two properties is done from the other side: R stays in place and is given the ground's
// brightness. Unlike keepProperty, this loop does not copy the ground's pixel, so it does not
// itself bring over the ground's alpha.
void Action::filterRGBAhuesat(const RGBAPixel* g, RGBAPixel* r, int count) {
  for (int i = 0; i < count; ++i) HVSetRGBAPixelBrightness(&r[i], HVRGBAPixelBrightness(&g[i]));
}
void Action::filterRGBAsaturation(const RGBAPixel* g, RGBAPixel* r, int count) {
  keepProperty(g, r, count, HVRGBAPixelSaturation, HVSetRGBAPixelSaturation);
}
void Action::filterRGBAbrightness(const RGBAPixel* g, RGBAPixel* r, int count) {
  keepProperty(g, r, count, HVRGBAPixelBrightness, HVSetRGBAPixelBrightness);
}
// Shares the path of the brightness filter but goes through the intensity pair of functions;
// getter and setter must belong together.
void Action::filterRGBAluminosity(const RGBAPixel* g, RGBAPixel* r, int count) {
  keepProperty(g, r, count, HVRGBAPixelIntensity, HVSetRGBAPixelIntensity);
}

// The RGB names carry over to the complementary inks: red keeps cyan, green magenta and blue
// yellow. Black comes from the ground in all three, as does alpha.
void Action::filterCMYKAred(const CMYKAPixel* g, CMYKAPixel* r, int count) {
  for (int i = 0; i < count; ++i) r[i] = {r[i].c, g[i].m, g[i].y, g[i].k, g[i].a};
}
void Action::filterCMYKAgreen(const CMYKAPixel* g, CMYKAPixel* r, int count) {
  for (int i = 0; i < count; ++i) r[i] = {g[i].c, r[i].m, g[i].y, g[i].k, g[i].a};
}
void Action::filterCMYKAblue(const CMYKAPixel* g, CMYKAPixel* r, int count) {
  for (int i = 0; i < count; ++i) r[i] = {g[i].c, g[i].m, r[i].y, g[i].k, g[i].a};
}
void Action::filterCMYKAhue(const CMYKAPixel* g, CMYKAPixel* r, int count) {
  keepProperty(g, r, count, HVCMYKAPixelHue, HVSetCMYKAPixelHue);
}
// Changes R in place like the RGBA version, instead of starting from the ground's pixel.
void Action::filterCMYKAhuesat(const CMYKAPixel* g, CMYKAPixel* r, int count) {
  for (int i = 0; i < count; ++i) HVSetCMYKAPixelBrightness(&r[i], HVCMYKAPixelBrightness(&g[i]));
}
void Action::filterCMYKAsaturation(const CMYKAPixel* g, CMYKAPixel* r, int count) {
  keepProperty(g, r, count, HVCMYKAPixelSaturation, HVSetCMYKAPixelSaturation);
}
void Action::filterCMYKAbrightness(const CMYKAPixel* g, CMYKAPixel* r, int count) {
  keepProperty(g, r, count, HVCMYKAPixelBrightness, HVSetCMYKAPixelBrightness);
}
void Action::filterCMYKAluminosity(const CMYKAPixel* g, CMYKAPixel* r, int count) {
  keepProperty(g, r, count, HVCMYKAPixelIntensity, HVSetCMYKAPixelIntensity);
}

// Indexed by tag, so entries cannot be moved freely. Slots 3 to 5 and 11, like tags out of range,
// give null, and compositeSpan then leaves the blended row as it is.
Action::RGBAKernel Action::rgbaFilterForTag(int tag) {
  static constexpr RGBAKernel table[12] = {
      &Action::filterRGBAred, &Action::filterRGBAgreen,  &Action::filterRGBAblue,
      nullptr,                nullptr,                   nullptr,
      &Action::filterRGBAhue, &Action::filterRGBAhuesat, &Action::filterRGBAsaturation,
      &Action::filterRGBAbrightness, &Action::filterRGBAluminosity, nullptr};
  return tag >= 0 && tag < 12 ? table[tag] : nullptr;
}

Action::CMYKAKernel Action::cmykaFilterForTag(int tag) {
  // Has its gaps in the same slots as the RGBA table, so one filtering tag serves both pixel
  // kinds.
  static constexpr CMYKAKernel table[12] = {
      &Action::filterCMYKAred, &Action::filterCMYKAgreen,  &Action::filterCMYKAblue,
      nullptr,                 nullptr,                    nullptr,
      &Action::filterCMYKAhue, &Action::filterCMYKAhuesat, &Action::filterCMYKAsaturation,
      &Action::filterCMYKAbrightness, &Action::filterCMYKAluminosity, nullptr};
  return tag >= 0 && tag < 12 ? table[tag] : nullptr;
}
