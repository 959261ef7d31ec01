/*
 * Converts colours to key strings and back. Writing picks the form by colour space and rounds to
 * three decimals, so a round trip can change a component slightly. Reading runs a small
 * forward-only scanner over the text: first the model word, then its numbers, then an optional
 * alpha.
 */
#include "kit/HVColor.h"

#include "platform/NumberText.h"

#include <string_view>

namespace {

// The platform scanner's defaults: white space skipped before each item,
// words matched without regard to case.
class Scanner {
 public:
  // Keeps a view, not a copy, so the text must outlive the scanner.
  explicit Scanner(std::string_view text) : s_(text) {}

  // Matches a prefix, not a whole word: "RGB1 0 0" passes for "RGB" and leaves "1 0 0" to be read
  // as numbers.
  bool scanWord(std::string_view word) {
    skip();
    if (s_.size() - p_ < word.size()) return false;
    for (size_t i = 0; i < word.size(); ++i)
      if (lower(s_[p_ + i]) != lower(word[i])) return false;
    p_ += word.size();
    return true;
  }

  // On failure the position stays where it was.
  bool scanFloat(float& value) {
    skip();
    size_t n = NumberText::scanFloat(s_.substr(p_), value);
    p_ += n;
    return n != 0;
  }

 private:
  static char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
  void skip() {
    while (p_ < s_.size() && (s_[p_] == ' ' || s_[p_] == '\t' || s_[p_] == '\n' || s_[p_] == '\r' ||
                              s_[p_] == '\f' || s_[p_] == '\v'))
      ++p_;
  }
  std::string_view s_;
  size_t p_ = 0;
};

}  // namespace

bool isCMYKColor(const Color& color) { return color.colorSpaceName() == NSDeviceCMYKColorSpace; }

bool isRGBColor(const Color& color) { return !isCMYKColor(color); }

std::string keyString(const Color& color) {
  auto f = [](float v) { return NumberText::fixed(v, 3); };
  std::string text;
  if (isCMYKColor(color)) {
    Color c = color.usingColorSpace(Color::Space::DeviceCMYK);
    text = "CMYK " + f(c.cyanComponent()) + " " + f(c.magentaComponent()) + " " + f(c.yellowComponent()) + " " +
           f(c.blackComponent());
  } else {
    Color c = color.usingColorSpace(Color::Space::CalibratedRGB);
    text = "RGB " + f(c.redComponent()) + " " + f(c.greenComponent()) + " " + f(c.blueComponent());
  }
  // The test uses the unrounded alpha, so 0.9999 still appends " A 1.000".
  if (color.alpha() < 1.0f) text += " A " + f(color.alpha());
  return text;
}

std::optional<Color> colorFromKeyString(const std::optional<std::string>& text) {
  if (!text) return std::nullopt;
  Scanner scan(*text);
  float v[4] = {0, 0, 0, 0};
  int count;
  bool cmyk;
  if (scan.scanWord("CMYK")) {
    cmyk = true;
    count = 4;
  } else if (scan.scanWord("RGB")) {
    cmyk = false;
    count = 3;
  } else {
    return std::nullopt;
  }
  // A failed read does not move past the bad text, so later reads fail there too: "RGB 0.5 x 0.2"
  // gives 0.5, 0, 0 and alpha 1.
  for (int i = 0; i < count; ++i) scan.scanFloat(v[i]);  // a number that is not there stays 0
  float alpha = 1.0f;
  if (scan.scanWord("A")) scan.scanFloat(alpha);  // "A" without a number keeps 1
  if (cmyk) return Color::deviceCMYK(v[0], v[1], v[2], v[3], alpha);
  return Color::calibratedRGB(v[0], v[1], v[2], alpha);
}
