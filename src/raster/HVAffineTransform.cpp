/*
 * Keeps a 2×3 matrix in doubles and builds, combines, inverts, applies and stores it. The rotate,
 * scale, translate and three-point operations prepare a small matrix and pass it to appendMatrix,
 * which multiplies it in on the right; the factories do the same to a fresh identity, and the
 * changed copies run the in-place operation on a copy. Points enter and leave as floats while the
 * arithmetic between runs in doubles. Text and archive both carry the six values in the order a0
 * to a5.
 */
#include "raster/HVAffineTransform.h"

#include "kit/HVLinearSolvers.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <system_error>

namespace {

constexpr double kHuge = 1e20;  // the scale a singular inverse or fit answers

// r = l × m, both 2×3 with the implied row 0 0 1.
void multiply(const double l[6], const double m[6], double r[6]) {
  // All six results are finished before r is written, because appendMatrix and prependMatrix pass
  // a_ both as a factor and as the result. Writing r[0] directly would spoil l[0] or m[0] for the
  // products that follow.
  const double r0 = l[0] * m[0] + l[1] * m[3];
  const double r1 = l[0] * m[1] + l[1] * m[4];
  const double r2 = l[0] * m[2] + l[1] * m[5] + l[2];
  const double r3 = l[3] * m[0] + l[4] * m[3];
  const double r4 = l[3] * m[1] + l[4] * m[4];
  const double r5 = l[3] * m[2] + l[4] * m[5] + l[5];
  r[0] = r0, r[1] = r1, r[2] = r2, r[3] = r3, r[4] = r4, r[5] = r5;
}

// Fixed-point text with the given decimals, never localised: the text form
// is part of the native file format.
void appendFixed(std::string& out, double v, int decimals) {
  char buf[400];  // the widest double in fixed notation, plus decimals
  const auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, decimals);
  out.append(buf, res.ptr);
}

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Reads one decimal number at pos (after white space); false when none can
// be read there. Only finite numerals count: no "nan", "inf" or hex.
bool scanDouble(std::string_view text, size_t& pos, double& value) {
  // The scan works on the local i, so on failure pos and value stay as they were. On success pos
  // stands just after the numeral, ready for the next call.
  const size_t n = text.size();
  size_t i = pos;
  while (i < n && isBlank(text[i])) ++i;
  size_t start = i;  // from_chars takes a '-' but no '+'
  if (i < n && text[i] == '+')
    start = ++i;
  else if (i < n && text[i] == '-')
    ++i;
  // Requires a digit first, or a point followed by a digit, which keeps out words that from_chars
  // would accept, such as inf. It also rejects a second sign: in "+-5" the plus is skipped and the
  // minus is then no digit.
  const size_t digit = (i < n && text[i] == '.') ? i + 1 : i;
  if (digit >= n || !isDigit(text[digit])) return false;
  double v = 0;
  const auto res = std::from_chars(text.data() + start, text.data() + n, v, std::chars_format::general);
  // A numeral outside the range of double, such as 1e999, ends here as unreadable.
  if (res.ec != std::errc()) return false;
  value = v;
  pos = static_cast<size_t>(res.ptr - text.data());
  return true;
}

// Rounds to single precision, the precision of the platform's geometry.
// Through a volatile: GCC 12 at -O2 vectorises a pair of double -> float ->
// double conversions and then drops the rounding, answering the doubles.
double toFloat(double v) {
  volatile float f = static_cast<float>(v);
  return f;
}

QPointF floatPoint(QPointF p) { return QPointF(toFloat(p.x()), toFloat(p.y())); }

}  // namespace

HVAffineTransform::HVAffineTransform() : a_{1, 0, 0, 0, 1, 0} {}

HVAffineTransform::HVAffineTransform(std::string_view text) : HVAffineTransform() {
  size_t pos = 0;
  while (pos < text.size() && isBlank(text[pos])) ++pos;
  constexpr std::string_view kWord = "Affine";
  if (text.substr(pos, kWord.size()) != kWord) return;
  pos += kWord.size();
  // Reading stops at the first value that fails, and the rest keep their identity values. "Affine
  // 2 0 7" gives 2 0 7 for the first row and leaves 0 1 0 for the second.
  for (double& v : a_) {
    if (!scanDouble(text, pos, v)) break;
  }
}

HVAffineTransform HVAffineTransform::identityTransform() { return HVAffineTransform(); }

HVAffineTransform HVAffineTransform::rotationTransform(double angle) {
  HVAffineTransform t;
  t.appendRotateBy(angle);
  return t;
}

HVAffineTransform HVAffineTransform::scaleTransform(double s) { return scaleTransform(s, s); }

HVAffineTransform HVAffineTransform::scaleTransform(double sx, double sy) {
  HVAffineTransform t;
  t.appendScaleBy(sx, sy);
  return t;
}

HVAffineTransform HVAffineTransform::translationTransform(double dx, double dy) {
  HVAffineTransform t;
  t.appendTranslateBy(dx, dy);
  return t;
}

HVAffineTransform HVAffineTransform::threePointTransform(QPointF s1, QPointF d1, QPointF s2, QPointF d2, QPointF s3,
                                                         QPointF d3) {
  HVAffineTransform t;
  t.appendThreePoint(s1, d1, s2, d2, s3, d3);
  return t;
}

// Composition

void HVAffineTransform::appendMatrix(const double m[6]) { multiply(a_, m, a_); }

void HVAffineTransform::prependMatrix(const double m[6]) { multiply(m, a_, a_); }

void HVAffineTransform::appendTransform(const HVAffineTransform& other) { appendMatrix(other.a_); }

void HVAffineTransform::appendTransform(const HVAffineTransform* other) {
  if (other) appendTransform(*other);
}

void HVAffineTransform::prependTransform(const HVAffineTransform& other) { prependMatrix(other.a_); }

void HVAffineTransform::prependTransform(const HVAffineTransform* other) {
  if (other) prependTransform(*other);
}

void HVAffineTransform::appendRotateBy(double angle) {
  const double c = std::cos(angle), s = std::sin(angle);
  const double m[6] = {c, -s, 0, s, c, 0};
  appendMatrix(m);
}

void HVAffineTransform::appendRotateBy(double angle, QPointF origin) {
  const double c = std::cos(angle), s = std::sin(angle);
  const double ox = toFloat(origin.x()), oy = toFloat(origin.y());
  // The translation is the origin minus its rotated image, so the origin maps to itself. For a
  // quarter turn about (1, 0), c = 0 and s = 1 give the offsets 1 and -1: (1, 0) stays put and (2,
  // 0) goes to (1, 1).
  const double m[6] = {c, -s, ox * (1 - c) + oy * s, s, c, oy * (1 - c) - ox * s};
  appendMatrix(m);
}

void HVAffineTransform::appendScaleBy(double s) { appendScaleBy(s, s); }

void HVAffineTransform::appendScaleBy(double sx, double sy) {
  const double m[6] = {sx, 0, 0, 0, sy, 0};
  appendMatrix(m);
}

void HVAffineTransform::appendScaleBy(double sx, double sy, QPointF origin) {
  const double ox = toFloat(origin.x()), oy = toFloat(origin.y());
  // With sx = 2 and ox = 10 the offset is -10, so x = 10 maps to 20 - 10 = 10 and stays fixed.
  const double m[6] = {sx, 0, (1 - sx) * ox, 0, sy, (1 - sy) * oy};
  appendMatrix(m);
}

void HVAffineTransform::appendTranslateBy(double dx, double dy) {
  const double m[6] = {1, 0, dx, 0, 1, dy};
  appendMatrix(m);
}

void HVAffineTransform::appendThreePoint(QPointF s1, QPointF d1, QPointF s2, QPointF d2, QPointF s3, QPointF d3) {
  const QPointF src[3] = {floatPoint(s1), floatPoint(s2), floatPoint(s3)};
  const QPointF dst[3] = {floatPoint(d1), floatPoint(d2), floatPoint(d3)};
  // One 3 × 4 system per output coordinate: (sx, sy, 1 | d).
  double xs[12], ys[12];
  // Both systems share their left side, the source points, and differ only in the last column.
  // Each gets its own copy because the solver works in place.
  for (int i = 0; i < 3; ++i) {
    const double row[3] = {src[i].x(), src[i].y(), 1};
    std::copy(row, row + 3, xs + 4 * i);
    std::copy(row, row + 3, ys + 4 * i);
    xs[4 * i + 3] = dst[i].x();
    ys[4 * i + 3] = dst[i].y();
  }
  double m[6];
  if (HVGaussJordan(xs, 3, 1)) {
    // The solution replaces the last column of the 3 × 4 array, hence the indices 3, 7 and 11. For
    // (0, 0) to (5, 5), (1, 0) to (7, 5) and (0, 1) to (5, 8), this row becomes 2 0 5 and the one
    // below 0 3 5.
    m[0] = xs[3], m[1] = xs[7], m[2] = xs[11];
  } else {
    m[0] = kHuge, m[1] = 0, m[2] = 0;
  }
  if (HVGaussJordan(ys, 3, 1)) {
    m[3] = ys[3], m[4] = ys[7], m[5] = ys[11];
  } else {
    m[3] = 0, m[4] = kHuge, m[5] = 0;
  }
  appendMatrix(m);
}

// Changes in place

void HVAffineTransform::setIdentity() { *this = HVAffineTransform(); }

void HVAffineTransform::setInverseTransform() {
  // The full 3 × 3 matrix stands beside the identity; elimination turns the left half into the
  // identity and the right half into the inverse.
  double m[18] = {a_[0], a_[1], a_[2], 1, 0, 0,  //
                  a_[3], a_[4], a_[5], 0, 1, 0,  //
                  0,     0,     1,     0, 0, 1};
  if (HVGaussJordan(m, 3, 3)) {
    // The right half of the first two rows; the third is the implied 0 0 1 and is dropped. For
    // scale 2 with offset 10 in x, the first row is 0.5 0 -5.
    const double r[6] = {m[3], m[4], m[5], m[9], m[10], m[11]};
    setMatrix(r);
  } else {
    const double r[6] = {kHuge, 0, 0, 0, kHuge, 0};
    setMatrix(r);
  }
}

void HVAffineTransform::setUnscaledTransform() {
  const double lx = scaleX(), ly = scaleY();
  // Dividing a column by its length keeps its direction, so rotation, shear and mirroring survive:
  // a column 3, 4 has length 5 and becomes 0.6, 0.8. A column of zero length is left alone to
  // avoid dividing by zero.
  if (lx > 0) a_[0] /= lx, a_[3] /= lx;
  if (ly > 0) a_[1] /= ly, a_[4] /= ly;
}

void HVAffineTransform::setUnrotatedTransform() {
  // Both lengths must be read before a_ is overwritten. Being lengths they are not negative, so a
  // mirrored matrix comes out unmirrored; the translation stays.
  const double sx = scaleX(), sy = scaleY();
  a_[0] = sx, a_[4] = sy;
  a_[1] = a_[3] = 0;
}

void HVAffineTransform::setUnrotatedAndRatioCorrectedTransform() {
  // Scales 2 and 4 both become 3, which keeps the proportions of what is drawn.
  const double s = (scaleX() + scaleY()) / 2;
  a_[0] = a_[4] = s;
  a_[1] = a_[3] = 0;
}

void HVAffineTransform::setUntranslatedTransform() { a_[2] = a_[5] = 0; }

void HVAffineTransform::setTransform(const HVAffineTransform& other) { setMatrix(other.a_); }

void HVAffineTransform::setTransform(const HVAffineTransform* other) {
  if (other) setTransform(*other);
}

// memmove allows m to be a_ itself, as when a transform is set from itself.
void HVAffineTransform::setMatrix(const double m[6]) { std::memmove(a_, m, sizeof a_); }

// Changed copies

#define OV_CHANGED_COPY(call) \
  HVAffineTransform t(*this); \
  t.call;                     \
  return t

// The macro supplies the whole body: copy the receiver, run the given call on the copy, return it.
// Through the pointer form of transform, null gives an unchanged copy.
HVAffineTransform HVAffineTransform::inverseTransform() const { OV_CHANGED_COPY(setInverseTransform()); }
HVAffineTransform HVAffineTransform::unscaledTransform() const { OV_CHANGED_COPY(setUnscaledTransform()); }
HVAffineTransform HVAffineTransform::unrotatedTransform() const { OV_CHANGED_COPY(setUnrotatedTransform()); }
HVAffineTransform HVAffineTransform::unrotatedAndRatioCorrectedTransform() const {
  OV_CHANGED_COPY(setUnrotatedAndRatioCorrectedTransform());
}
HVAffineTransform HVAffineTransform::untranslatedTransform() const { OV_CHANGED_COPY(setUntranslatedTransform()); }
HVAffineTransform HVAffineTransform::transform(const HVAffineTransform& other) const {
  OV_CHANGED_COPY(appendTransform(other));
}
HVAffineTransform HVAffineTransform::transform(const HVAffineTransform* other) const {
  OV_CHANGED_COPY(appendTransform(other));
}
HVAffineTransform HVAffineTransform::rotateBy(double angle) const { OV_CHANGED_COPY(appendRotateBy(angle)); }
HVAffineTransform HVAffineTransform::rotateBy(double angle, QPointF origin) const {
  OV_CHANGED_COPY(appendRotateBy(angle, origin));
}
HVAffineTransform HVAffineTransform::scaleBy(double s) const { OV_CHANGED_COPY(appendScaleBy(s)); }
HVAffineTransform HVAffineTransform::scaleBy(double sx, double sy) const { OV_CHANGED_COPY(appendScaleBy(sx, sy)); }
HVAffineTransform HVAffineTransform::scaleBy(double sx, double sy, QPointF origin) const {
  OV_CHANGED_COPY(appendScaleBy(sx, sy, origin));
}
HVAffineTransform HVAffineTransform::translateBy(double dx, double dy) const {
  OV_CHANGED_COPY(appendTranslateBy(dx, dy));
}
HVAffineTransform HVAffineTransform::threePoint(QPointF s1, QPointF d1, QPointF s2, QPointF d2, QPointF s3,
                                                QPointF d3) const {
  OV_CHANGED_COPY(appendThreePoint(s1, d1, s2, d2, s3, d3));
}

#undef OV_CHANGED_COPY

// Queries

QPointF HVAffineTransform::transformPoint(QPointF p) const {
  const double x = toFloat(p.x()), y = toFloat(p.y());
  // The sums run in doubles and are rounded once at the end, so float errors do not build up
  // between the products.
  return QPointF(toFloat(a_[0] * x + a_[1] * y + a_[2]), toFloat(a_[3] * x + a_[4] * y + a_[5]));
}

QSizeF HVAffineTransform::transformSize(QSizeF s) const {
  const double w = toFloat(s.width()), h = toFloat(s.height());
  // The translation is left out, since a size has no position. Either side can come out negative,
  // for instance under a mirroring matrix.
  return QSizeF(toFloat(a_[0] * w + a_[1] * h), toFloat(a_[3] * w + a_[4] * h));
}

QRectF HVAffineTransform::transformRectangle(const QRectF& r) const {
  const double x = toFloat(r.x()), y = toFloat(r.y());
  // The far edges are rounded to float again after the addition, so they match coordinates formed
  // in float geometry.
  const double right = toFloat(x + toFloat(r.width())), top = toFloat(y + toFloat(r.height()));
  const QPointF corners[4] = {transformPoint(QPointF(x, y)), transformPoint(QPointF(right, y)),
                              transformPoint(QPointF(x, top)), transformPoint(QPointF(right, top))};
  // All four corners are needed, because under rotation any of them can be the extreme one. A 2 ×
  // 1 rectangle at (0, 0), turned by x' = -y, y' = x, gives the box at (-1, 0) of size 1 × 2.
  double minX = corners[0].x(), maxX = minX;
  double minY = corners[0].y(), maxY = minY;
  for (const QPointF& c : corners) {
    minX = std::min(minX, c.x());
    maxX = std::max(maxX, c.x());
    minY = std::min(minY, c.y());
    maxY = std::max(maxY, c.y());
  }
  return QRectF(minX, minY, toFloat(maxX - minX), toFloat(maxY - minY));
}

void HVAffineTransform::getMatrix(double m[6]) const { std::memmove(m, a_, sizeof a_); }

double HVAffineTransform::determinant() const { return a_[0] * a_[4] - a_[1] * a_[3]; }

// A singular matrix has determinant 0 and does not count as flipped.
bool HVAffineTransform::isFlipped() const { return determinant() < 0; }

bool HVAffineTransform::isRotated() const {
  // Written as a negated test so that a NaN entry counts as rotated. A half turn has zero
  // off-diagonals but fails the sign test, so it counts too.
  return !(std::fabs(a_[1]) <= 1e-6 && std::fabs(a_[3]) <= 1e-6 && a_[0] > 0 && a_[4] > 0);
}

bool HVAffineTransform::isTranslation() const {
  constexpr double e = 0.0001;
  // Only the linear part is examined, so the identity passes as well. The tolerance is wider than
  // in isRotated: with a1 = 0.00005 both tests answer true.
  return std::fabs(a_[0] - 1) <= e && std::fabs(a_[4] - 1) <= e && std::fabs(a_[1]) <= e && std::fabs(a_[3]) <= e;
}

// The length of the first column, which is the image of the unit step along x. It does not depend
// on rotation and drops the sign of a mirror.
double HVAffineTransform::scaleX() const { return std::sqrt(a_[0] * a_[0] + a_[3] * a_[3]); }

double HVAffineTransform::scaleY() const { return std::sqrt(a_[1] * a_[1] + a_[4] * a_[4]); }

std::string HVAffineTransform::description() const {
  // The text constructor looks for this word and skips any white space between numbers, so it
  // reads this layout back, with values rounded to ten decimals.
  std::string s = "Affine\n";
  for (int row = 0; row < 2; ++row) {
    const double* r = a_ + 3 * row;
    appendFixed(s, r[0], 10);
    s += ' ';
    appendFixed(s, r[1], 10);
    s += "   ";
    appendFixed(s, r[2], 10);
    s += '\n';
  }
  return s;
}

// Qt multiplies row vectors from the left, so the linear part goes over transposed.
QTransform HVAffineTransform::toQTransform() const {
  // Qt's m11 m12 m21 m22 dx dy are a0 a3 a1 a4 a2 a5.
  return QTransform(toFloat(a_[0]), toFloat(a_[3]), toFloat(a_[1]), toFloat(a_[4]), toFloat(a_[2]), toFloat(a_[5]));
}

void HVAffineTransform::print() const {
  std::string s;
  for (int row = 0; row < 2; ++row) {
    const double* r = a_ + 3 * row;
    s += '[';
    appendFixed(s, r[0], 2);
    s += ' ';
    appendFixed(s, r[1], 2);
    s += "] /";
    appendFixed(s, r[2], 2);
    s += "/\n";
  }
  std::fputs(s.c_str(), stdout);
  std::fflush(stdout);
}

// Archiving

void HVAffineTransform::encodeWithCoder(Archiver& coder) const {
  for (double v : a_) coder.encodeDouble(v);
}

bool HVAffineTransform::initWithCoder(Unarchiver& coder) {
  double m[6];
  // Values are read into a local array and failure is checked once after the loop, so a failed
  // read leaves the matrix unchanged.
  for (double& v : m) v = coder.decodeDouble();
  if (coder.failed()) return false;
  setMatrix(m);
  return true;
}

OV_REGISTER_ARCHIVABLE(HVAffineTransform, 1)
