/*
 * Independent helpers, of which only the image type list keeps changeable state. That list is
 * built from the platform's readers on first request, unless HVSetImageFileTypes has set one
 * earlier, and a mutex guards it; callers get copies. NSVersion leaves the text decoding to
 * HVVersionFromText, and isFilterableToImage checks a path against HVImageFileTypes.
 */
#include "kit/HVTools.h"

#include <sys/utsname.h>

#include <QImageReader>
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <mutex>

#include "kit/StringPaths.h"

int HVVersionFromText(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && !std::isdigit(static_cast<unsigned char>(text[i]))) ++i;
  int value = 0;
  int digits = 0;
  for (; i < text.size() && digits < 3; ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (std::isdigit(c)) {
      // "5.15.0" reads 5, 1, 5 and gives 515; the dots carry no weight.
      value = value * 10 + (c - '0');
      ++digits;
    } else if (std::isspace(c)) {
      break;  // only reached after a digit
    }
  }
  for (; digits < 3; ++digits) value *= 10;
  return value;
}

int NSVersion() {
  utsname u{};
  if (::uname(&u) != 0) return 0;
  return HVVersionFromText(u.release);
}

namespace {

struct ImageTypes {
  std::mutex lock;
  bool set = false;
  std::vector<std::string> types;
};

ImageTypes& imageTypes() {
  // Created once and never deleted, so that it can still be used while other static objects are
  // being destroyed.
  static ImageTypes* t = new ImageTypes;
  return *t;
}

std::vector<std::string> platformImageTypes() {
  std::vector<std::string> types{"tiff", "tif", "TIFF"};
  auto add = [&types](std::string t) {
    // Skips names already listed. Qt's names arrive lower-cased, so "TIFF" stays beside "tiff" for
    // the exact comparison in isFilterableToImage.
    if (std::find(types.begin(), types.end(), t) == types.end()) types.push_back(std::move(t));
  };
  for (const QByteArray& f : QImageReader::supportedImageFormats()) add(f.toLower().toStdString());
  for (const char* t : {"eps", "epsf", "ps"}) add(t);
  return types;
}

}  // namespace

std::vector<std::string> HVImageFileTypes() {
  ImageTypes& t = imageTypes();
  std::lock_guard<std::mutex> hold(t.lock);
  // The set flag, not an empty list, tells whether a list is in place, so an empty list set by the
  // application is kept.
  if (!t.set) {
    t.types = platformImageTypes();
    t.set = true;
  }
  return t.types;
}

void HVSetImageFileTypes(std::vector<std::string> types) {
  ImageTypes& t = imageTypes();
  std::lock_guard<std::mutex> hold(t.lock);
  t.types = std::move(types);
  t.set = true;
}

bool isFilterableToImage(const std::string& path) {
  const std::string ext = pathExtension(path);
  if (ext.empty()) return false;
  const std::vector<std::string> types = HVImageFileTypes();
  return std::find(types.begin(), types.end(), ext) != types.end();
}

void hexdump(const unsigned char* bytes, int count, char* out) {
  static const char digits[] = "0123456789abcdef";
  for (int i = 0; i < count; ++i) {
    *out++ = digits[bytes[i] >> 4];
    *out++ = digits[bytes[i] & 0x0f];
  }
  *out = '\0';
}

namespace {
int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}
}  // namespace

int unhexdump(const char* text, unsigned char* out) {
  int written = 0;
  // text[0] is tested first, so nothing is read beyond the NUL; "4a" gives 4 and 10, stored as 74.
  while (text[0] && text[1]) {
    const int hi = hexValue(text[0]);
    const int lo = hexValue(text[1]);
    if (hi < 0 || lo < 0) break;
    out[written++] = static_cast<unsigned char>(hi << 4 | lo);
    text += 2;
  }
  return written;
}

std::string formattedBytesSize(uint32_t byteCount) {
  static const char* const units[] = {"bytes", "KB", "MB", "GB", "TB"};
  double v = byteCount;
  int unit = 0;
  // 900000 bytes become 878.9 KB, still above 800, then 0.858 MB.
  while (v > 800 && unit < 4) {
    v /= 1024;
    ++unit;
  }
  const char* format = unit == 0 ? "%.0f %s" : v < 1 ? "%.3f %s" : v < 10 ? "%.2f %s" : v < 100 ? "%.1f %s" : "%.0f %s";
  char text[64];
  std::snprintf(text, sizeof text, format, v, units[unit]);
  return text;
}
