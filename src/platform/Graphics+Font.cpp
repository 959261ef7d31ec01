// Fonts of Graphics: PostScript font names resolved to the machine's fonts,
// glyph outlines appended to the current path.
#include "platform/Graphics.h"

#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGuiApplication>

#include <map>
#include <mutex>

namespace {

// Glyph outlines are taken at this pixel size, unhinted, and scaled.
constexpr double kDesignSize = 1000.0;

// What parseName() makes of a PostScript name: the family to ask Qt for, with the defaults
// standing for a plain upright face.
struct FontRequest {
  QString family;
  int weight = QFont::Normal;
  bool italic = false;
};

// The standard PostScript families and the metric-compatible URW families
// that stand in for them.
const std::map<std::string, std::pair<const char*, const char*>>& knownFamilies() {
  // Built on first use. In each pair the first family is preferred and the second is used when the
  // first is not installed.
  static const std::map<std::string, std::pair<const char*, const char*>> table = {
      {"Times", {"Nimbus Roman", "Times"}},
      {"Helvetica", {"Nimbus Sans", "Helvetica"}},
      {"Helvetica-Narrow", {"Nimbus Sans Narrow", "Helvetica Narrow"}},
      {"Courier", {"Nimbus Mono PS", "Courier"}},
      {"Symbol", {"Standard Symbols PS", "Symbol"}},
      {"AvantGarde", {"URW Gothic", "ITC Avant Garde Gothic"}},
      {"Bookman", {"URW Bookman", "ITC Bookman"}},
      {"NewCenturySchlbk", {"C059", "New Century Schoolbook"}},
      {"Palatino", {"P052", "Palatino"}},
      {"ZapfChancery", {"Z003", "ITC Zapf Chancery"}},
      {"ZapfDingbats", {"D050000L", "ITC Zapf Dingbats"}},
  };
  return table;
}

// Splits a PostScript name into a family and style words. "Helvetica-Narrow-Bold" matches both
// "Helvetica" and "Helvetica-Narrow"; the longer one wins and leaves "Bold" as the style. It
// queries the font database, so callers check for a GUI application first.
FontRequest parseName(const std::string& name) {
  // "Family-Style": the longest known family prefix, then style words.
  std::string family, style;
  for (const auto& entry : knownFamilies()) {
    const std::string& ps = entry.first;
    // The prefix must end at a dash or at the end of the name, so a name such as "Timeless" is not
    // taken for "Times".
    const bool prefix = name.compare(0, ps.size(), ps) == 0 && (name.size() == ps.size() || name[ps.size()] == '-');
    if (prefix && ps.size() > family.size()) {
      family = ps;
      style = name.size() > ps.size() ? name.substr(ps.size() + 1) : "";
    }
  }
  // Unknown families are cut at the first dash: "Garamond-LightItalic" gives "Garamond" and
  // "LightItalic". Without a dash the whole name is the family.
  if (family.empty()) {
    const size_t dash = name.find('-');
    family = name.substr(0, dash);
    style = dash == std::string::npos ? "" : name.substr(dash + 1);
  }
  FontRequest r;
  const QStringList available = QFontDatabase::families();
  auto it = knownFamilies().find(family);
  if (it != knownFamilies().end()) {
    r.family = available.contains(it->second.first) ? QString(it->second.first) : QString(it->second.second);
  } else {
    r.family = QString::fromStdString(family);
  }
  const QString s = QString::fromStdString(style);
  // Words are matched anywhere in the style and with case, so "BoldOblique" sets both weight and
  // slant. The first matching weight wins, and a style such as "Roman" leaves the defaults.
  if (s.contains("Bold")) r.weight = QFont::Bold;
  else if (s.contains("Demi")) r.weight = QFont::DemiBold;
  else if (s.contains("Light")) r.weight = QFont::Light;
  else if (s.contains("Medium")) r.weight = QFont::Medium;
  r.italic = s.contains("Italic") || s.contains("Oblique");
  return r;
}

// The font is always made at the design size and unhinted, so that its outlines and advances scale
// linearly to the size asked for.
QFont qtFont(const std::string& name) {
  const FontRequest r = parseName(name);
  QFont font(r.family);
  font.setWeight(QFont::Weight(r.weight));
  font.setItalic(r.italic);
  font.setPixelSize(int(kDesignSize));
  font.setHintingPreference(QFont::PreferNoHinting);
  font.setStyleStrategy(QFont::StyleStrategy(QFont::PreferOutline | QFont::ForceOutline));
  return font;
}

}  // namespace

// Gives the family Qt really matched, which can differ from the one requested.
std::string Graphics::resolvedFamilyForFont(const std::string& postScriptName) {
  if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return "";
  return QFontInfo(qtFont(postScriptName)).family().toStdString();
}

bool Graphics::selectFont(const std::string& postScriptName, double size) {
  // Fonts need the GUI application; without one there is no font.
  if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
    state_.font.reset();
    return false;
  }
  static std::mutex lock;
  // Shared by all Graphics objects and keyed by name alone, since each face is made at the design
  // size. The outcome of the fallbacks is stored too, even an invalid one, so a missing font is
  // not searched for again.
  static std::map<std::string, QRawFont> cache;
  QRawFont raw;
  {
    std::lock_guard<std::mutex> guard(lock);
    auto it = cache.find(postScriptName);
    if (it == cache.end()) {
      QRawFont made = QRawFont::fromFont(qtFont(postScriptName));
      // Fallbacks run from the named font to Times-Roman and then to Qt's default font.
      if (!made.isValid()) made = QRawFont::fromFont(qtFont("Times-Roman"));
      if (!made.isValid()) {
        QFont fallback;
        fallback.setPixelSize(int(kDesignSize));
        made = QRawFont::fromFont(fallback);
      }
      it = cache.emplace(postScriptName, made).first;
    }
    raw = it->second;
  }
  if (!raw.isValid()) {
    state_.font.reset();
    return false;
  }
  // A fresh Font is made rather than changing the current one, because states saved by gsave()
  // share the pointer and must keep their own font and size.
  auto font = std::make_shared<Font>();
  font->raw = raw;
  font->size = size;
  state_.font = font;
  return true;
}

namespace {
// Each byte becomes one character, so UTF-8 text would be split into several.
QString latin1(const std::string& text) { return QString::fromLatin1(text.data(), qsizetype(text.size())); }
}  // namespace

double Graphics::stringWidth(const std::string& text) const {
  if (!hasFont()) return 0;
  const QRawFont& raw = state_.font->raw;
  const auto glyphs = raw.glyphIndexesForString(latin1(text));
  double w = 0;
  for (const QPointF& a : raw.advancesForGlyphIndexes(glyphs)) w += a.x();
  // Advances of 500 and 600 at size 12 give 1100 * 12 / 1000 = 13.2 user units.
  return w * state_.font->size / kDesignSize;
}

void Graphics::charPath(const std::string& text, bool /*forFill*/) {
  // Outlined fonts give the same outline for filling and stroking.
  if (!hasFont() || !state_.path.hasCurrent) return;
  const QRawFont& raw = state_.font->raw;
  const double k = state_.font->size / kDesignSize;
  const auto glyphs = raw.glyphIndexesForString(latin1(text));
  const auto advances = raw.advancesForGlyphIndexes(glyphs);
  for (int g = 0; g < glyphs.size(); ++g) {
    // Read before drawing, because the outline calls below move the current point.
    const QPointF origin = currentPoint();
    // Glyph paths run y downwards in pixels of the design size.
    const QTransform place(k, 0, 0, -k, origin.x(), origin.y());
    const QPainterPath glyph = raw.pathForGlyph(glyphs[g]);
    for (int i = 0; i < glyph.elementCount(); ++i) {
      const QPainterPath::Element e = glyph.elementAt(i);
      // At size 12, with the origin at (100, 200), the glyph point (500, -700) lands at (106,
      // 208.4) in user space. The path calls then apply the transformation matrix.
      const QPointF p = place.map(QPointF(e.x, e.y));
      if (e.type == QPainterPath::MoveToElement) {
        // A new contour closes the one before it; the first has nothing to close.
        if (i > 0) closePath();
        moveTo(p.x(), p.y());
      } else if (e.type == QPainterPath::LineToElement) {
        lineTo(p.x(), p.y());
      } else if (e.type == QPainterPath::CurveToElement && i + 2 < glyph.elementCount()) {
        const QPointF p2 = place.map(QPointF(glyph.elementAt(i + 1).x, glyph.elementAt(i + 1).y));
        const QPointF p3 = place.map(QPointF(glyph.elementAt(i + 2).x, glyph.elementAt(i + 2).y));
        curveTo(p.x(), p.y(), p2.x(), p2.y(), p3.x(), p3.y());
        // A cubic takes three elements, so the two just read are skipped.
        i += 2;
      }
    }
    // Closes the last contour. A glyph without an outline, such as a space, adds none and only
    // moves the current point on.
    if (glyph.elementCount() > 0) closePath();
    // The current point moves on by the advance from the glyph's origin.
    moveTo(origin.x() + advances[g].x() * k, origin.y() - advances[g].y() * k);
  }
}
