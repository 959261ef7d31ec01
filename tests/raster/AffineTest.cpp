/*
 * Checks an affine transform as a map of points, as six numbers, as text and as an archive. The
 * six numbers are in row order, so x' = m[0]·x + m[1]·y + m[2] and y' = m[3]·x + m[4]·y + m[5].
 * Small helpers move such arrays into and out of a transform and compare them within a tolerance,
 * which is 0 where the result must be exact. Composition is judged by where points land, because
 * that shows which factor acts first. The tests share no state, and those built on tables trace
 * the name of the failing case.
 */
#include "raster/HVAffineTransform.h"

#include "platform/Archiver.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

namespace {

using Matrix = std::array<double, 6>;
constexpr double kPi = std::numbers::pi;

// Relies on getMatrix to fill all six elements, since the array starts uninitialised.
Matrix matrixOf(const HVAffineTransform& t) {
  Matrix m;
  t.getMatrix(m.data());
  return m;
}

HVAffineTransform fromMatrix(const Matrix& m) {
  HVAffineTransform t;
  t.setMatrix(m.data());
  return t;
}

// With a tolerance of 0 the numbers must be equal, though -0.0 still passes for 0.0 and a NaN
// fails.
void expectMatrix(const HVAffineTransform& t, const Matrix& expected, double tolerance = 1e-12) {
  const Matrix m = matrixOf(t);
  for (int i = 0; i < 6; ++i) EXPECT_NEAR(m[i], expected[i], tolerance) << "a" << i;
}

// The tolerance is far wider than for matrices because points come back rounded to float, whose
// steps near 22 are about 2e-6.
void expectPoint(QPointF p, double x, double y, double tolerance = 1e-5) {
  EXPECT_NEAR(p.x(), x, tolerance);
  EXPECT_NEAR(p.y(), y, tolerance);
}

}  // namespace

TEST(AffineTransform, CompositionOrder) {
  struct Case {
    const char* name;
    std::function<HVAffineTransform()> make;
    QPointF in;
    QPointF out;
  };
  // A chain of appends acts on a point from its last call to its first. In the final case (0, 0)
  // moves to (1, 0), doubles to (2, 0), turns to (-2, 0) and lands on (-1, 2).
  const std::vector<Case> cases = {
      {"append acts first",
       [] {
         // The appended scale takes x = 1 to 2 before the translation makes it 12.
         auto t = HVAffineTransform::translationTransform(10, 0);
         t.appendScaleBy(2);
         return t;
       },
       {1, 0}, {12, 0}},
      {"prepend acts last",
       [] {
         // Here the translation comes first, so 1 becomes 11 and the prepended scale makes it 22.
         auto t = HVAffineTransform::translationTransform(10, 0);
         t.prependTransform(HVAffineTransform::scaleTransform(2));
         return t;
       },
       {1, 0}, {22, 0}},
      {"prepend a matrix after a scale",
       [] {
         auto t = HVAffineTransform::scaleTransform(2, 3);
         // This shear adds y to x. The scale has already turned (1, 2) into (2, 6), so the result
         // is (8, 6).
         const double shear[6] = {1, 1, 0, 0, 1, 0};
         t.prependMatrix(shear);
         return t;
       },
       {1, 2}, {8, 6}},
      {"append a matrix before a scale",
       [] {
         auto t = HVAffineTransform::scaleTransform(2, 3);
         // The same shear now sees the unscaled point: (1, 2) becomes (3, 2), and the scale then
         // gives (6, 6).
         const double shear[6] = {1, 1, 0, 0, 1, 0};
         t.appendMatrix(shear);
         return t;
       },
       {1, 2}, {6, 6}},
      {"rotation", [] { return HVAffineTransform::rotationTransform(kPi / 2); }, {1, 0}, {0, 1}},
      {"rotation about a point",
       [] {
         HVAffineTransform t;
         // The turn acts on the offset from the centre: (2, 1) lies (1, 0) from (1, 1), which
         // turns into (0, 1) and gives (1, 2).
         t.appendRotateBy(kPi / 2, QPointF(1, 1));
         return t;
       },
       {2, 1}, {1, 2}},
      {"scale about a point keeps it",
       [] {
         HVAffineTransform t;
         t.appendScaleBy(2, 3, QPointF(1, 1));
         return t;
       },
       {1, 1}, {1, 1}},
      {"scale about a point",
       [] {
         HVAffineTransform t;
         t.appendScaleBy(2, 3, QPointF(1, 1));
         return t;
       },
       {2, 2}, {3, 4}},
      {"copying forms compose alike",
       [] { return HVAffineTransform().translateBy(1, 2).rotateBy(kPi).scaleBy(2).transform(HVAffineTransform::translationTransform(1, 0)); },
       {0, 0}, {-1, 2}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const HVAffineTransform t = c.make();
    expectPoint(t.transformPoint(c.in), c.out.x(), c.out.y());
    // The drawing layer's matrix must map points the same way.
    expectPoint(t.toQTransform().map(c.in), c.out.x(), c.out.y());
  }
}

TEST(AffineTransform, CopiesLeaveTheReceiverAlone) {
  const Matrix m = {2, 1, 3, -1, 4, 5};
  const HVAffineTransform t = fromMatrix(m);
  (void)t.rotateBy(1.0);
  (void)t.scaleBy(2, 3, QPointF(1, 1));
  (void)t.translateBy(4, 4);
  (void)t.inverseTransform();
  (void)t.unscaledTransform();
  (void)t.unrotatedTransform();
  (void)t.untranslatedTransform();
  (void)t.threePoint({0, 0}, {1, 1}, {1, 0}, {2, 1}, {0, 1}, {1, 2});
  // Exact comparison catches even a change of the size of a rounding error in the receiver.
  expectMatrix(t, m, 0);
}

TEST(AffineTransform, NullTransformsAreIgnored) {
  const Matrix m = {2, 1, 3, -1, 4, 5};
  HVAffineTransform t = fromMatrix(m);
  // A null argument means no change, not the identity: setTransform(nullptr) keeps the old matrix
  // as well.
  t.appendTransform(nullptr);
  t.prependTransform(nullptr);
  t.setTransform(nullptr);
  expectMatrix(t, m, 0);
  expectMatrix(t.transform(nullptr), m, 0);
}

TEST(AffineTransform, Inversion) {
  struct Case {
    const char* name;
    HVAffineTransform t;
  };
  HVAffineTransform general = HVAffineTransform::translationTransform(3, -7);
  general.appendRotateBy(0.7);
  general.appendScaleBy(2, 0.5);
  // The last matrix has 0 in its top left corner, so elimination needs a row exchange before it
  // can divide. Its determinant is 0 · 0 - 2 · 3 = -6, so an inverse exists.
  const std::vector<Case> regular = {
      {"general", general},
      {"mirror", fromMatrix({-1, 0, 4, 0, 1, 0})},
      {"pivot in the second row", fromMatrix({0, 2, 1, 3, 0, 5})},
  };
  for (const auto& c : regular) {
    SCOPED_TRACE(c.name);
    HVAffineTransform product = c.t;
    // Both orders are multiplied out, since the inverse has to undo the transform whether it acts
    // before or after it.
    product.appendTransform(c.t.inverseTransform());
    expectMatrix(product, {1, 0, 0, 0, 1, 0});
    HVAffineTransform other = c.t.inverseTransform();
    other.appendTransform(c.t);
    expectMatrix(other, {1, 0, 0, 0, 1, 0});
  }
  expectMatrix(HVAffineTransform::rotationTransform(0.4).inverseTransform(),
               matrixOf(HVAffineTransform::rotationTransform(-0.4)));
  expectMatrix(HVAffineTransform::translationTransform(3, 4).inverseTransform(), {1, 0, -3, 0, 1, -4});
}

TEST(AffineTransform, SingularMatrixInvertsToAHugeScale) {
  // These determinants are all 0, for instance 1 · 4 - 2 · 2 in the second. The inverse is then a
  // scale of 1e20 with the translation cleared, and callers get no other signal.
  for (const Matrix& m : {Matrix{0, 0, 0, 0, 0, 0}, Matrix{1, 2, 5, 2, 4, 6}, Matrix{0, 0, 7, 0, 3, 1}}) {
    HVAffineTransform t = fromMatrix(m);
    t.setInverseTransform();
    expectMatrix(t, {1e20, 0, 0, 0, 1e20, 0}, 0);
  }
}

TEST(AffineTransform, DecompositionAndQueries) {
  // A rotation by 30° with scales 2 (x) and 3 (y), then a translation.
  HVAffineTransform t = HVAffineTransform::translationTransform(5, 6);
  t.appendRotateBy(kPi / 6);
  t.appendScaleBy(2, 3);
  // The columns are (2·cos 30°, 2·sin 30°) and (-3·sin 30°, 3·cos 30°); their lengths 2 and 3 are
  // the scales, whatever the rotation.
  EXPECT_NEAR(t.scaleX(), 2, 1e-12);
  EXPECT_NEAR(t.scaleY(), 3, 1e-12);
  EXPECT_NEAR(t.determinant(), 6, 1e-12);
  expectMatrix(t.unrotatedTransform(), {2, 0, 5, 0, 3, 6});
  // The corrected ratio puts the mean of both scales on each axis: (2 + 3) / 2 = 2.5.
  expectMatrix(t.unrotatedAndRatioCorrectedTransform(), {2.5, 0, 5, 0, 2.5, 6});
  // Unscaling divides a column by its length and keeps the translation; in the case with a zero
  // column, (3, 4) / 5 gives (0.6, 0.8).
  expectMatrix(t.unscaledTransform(), matrixOf(HVAffineTransform::translationTransform(5, 6).rotateBy(kPi / 6)));
  expectMatrix(t.untranslatedTransform(), matrixOf(HVAffineTransform::rotationTransform(kPi / 6).scaleBy(2, 3)));
  // A column of length 0 is left as it is.
  expectMatrix(fromMatrix({0, 3, 1, 0, 4, 2}).unscaledTransform(), {0, 0.6, 1, 0, 0.8, 2});

  struct Flags {
    const char* name;
    Matrix m;
    bool flipped, rotated, translation;
  };
  // The near cases pin the tolerances: an off-diagonal 5e-7 is no rotation but 2e-6 is, and
  // neither stops a matrix from counting as a translation. A half turn is not flipped, since its
  // determinant is (-1) · (-1) = 1.
  const std::vector<Flags> flags = {
      {"identity", {1, 0, 0, 0, 1, 0}, false, false, true},
      {"translation", {1, 0, 5, 0, 1, 6}, false, false, true},
      {"nearly identity", {1.00005, 5e-7, 0, -5e-7, 0.99995, 0}, false, false, true},
      {"mirror", {-1, 0, 0, 0, 1, 0}, true, true, false},
      {"half turn", {-1, 0, 0, 0, -1, 0}, false, true, false},
      {"scale", {2, 0, 0, 0, 3, 0}, false, false, false},
      {"quarter turn", {0, -1, 0, 1, 0, 0}, false, true, false},
      {"slight shear", {1, 2e-6, 0, 0, 1, 0}, false, true, true},
  };
  for (const auto& f : flags) {
    SCOPED_TRACE(f.name);
    const HVAffineTransform x = fromMatrix(f.m);
    EXPECT_EQ(x.isFlipped(), f.flipped);
    EXPECT_EQ(x.isRotated(), f.rotated);
    EXPECT_EQ(x.isTranslation(), f.translation);
  }
}

TEST(AffineTransform, PointsSizesAndRectangles) {
  const HVAffineTransform quarter = HVAffineTransform::rotationTransform(kPi / 2);
  // The result is the upright box around the turned corners, which span x from -1 to 0 and y from
  // 0 to 2.
  const QRectF r = quarter.transformRectangle(QRectF(0, 0, 2, 1));
  EXPECT_NEAR(r.x(), -1, 1e-6);
  EXPECT_NEAR(r.y(), 0, 1e-6);
  EXPECT_NEAR(r.width(), 1, 1e-6);
  EXPECT_NEAR(r.height(), 2, 1e-6);

  const HVAffineTransform moved = HVAffineTransform::translationTransform(100, 50).scaleBy(2, -1);
  // A size ignores the translation but keeps the sign of the scale, so the height comes out
  // negative.
  const QSizeF s = moved.transformSize(QSizeF(3, 4));
  EXPECT_EQ(s.width(), 6);
  EXPECT_EQ(s.height(), -4);
  // Unlike a size, a rectangle is normalised: the corners map to (102, 49) and (108, 45), so the
  // origin takes the smaller y and the height is 4.
  const QRectF m = moved.transformRectangle(QRectF(1, 1, 3, 4));
  EXPECT_EQ(m, QRectF(102, 45, 6, 4));

  // Platform points are floats: inputs are taken as floats, results rounded once.
  const QPointF p = HVAffineTransform::translationTransform(0.1, 0).transformPoint(QPointF(0.2, 0.3));
  EXPECT_EQ(p.x(), static_cast<float>(static_cast<double>(0.2f) + 0.1));
  EXPECT_EQ(p.y(), static_cast<float>(0.3));
  const QSizeF size = HVAffineTransform::scaleTransform(0.1).transformSize(QSizeF(1, 3));
  EXPECT_EQ(size.width(), static_cast<float>(0.1));
  EXPECT_EQ(size.height(), static_cast<float>(3 * 0.1));
  const QRectF box = HVAffineTransform::scaleTransform(0.1).transformRectangle(QRectF(0, 0, 1, 3));
  EXPECT_EQ(box.width(), static_cast<float>(0.1));
  EXPECT_EQ(box.height(), static_cast<float>(3 * 0.1));
  const QTransform q = HVAffineTransform::translationTransform(0.1, 0.2).toQTransform();
  // Qt's matrix also receives its offsets rounded to float.
  EXPECT_EQ(q.dx(), static_cast<float>(0.1));
  EXPECT_EQ(q.dy(), static_cast<float>(0.2));
}

TEST(AffineTransform, TextForm) {
  EXPECT_EQ(HVAffineTransform().description(),
            "Affine\n1.0000000000 0.0000000000   0.0000000000\n0.0000000000 1.0000000000   0.0000000000\n");
  // Ten decimals turn 1e-11 into zero, and -4e-11 into a zero that keeps its minus sign.
  EXPECT_EQ(fromMatrix({-2.5, 1e-11, 1234567.125, 0.1, 3, -0.00000000004}).description(),
            "Affine\n-2.5000000000 0.0000000000   1234567.1250000000\n0.1000000000 3.0000000000   -0.0000000000\n");

  // Round trip: ten decimals keep each value to 5e-11.
  HVAffineTransform t = HVAffineTransform::translationTransform(-12.75, 3.3);
  t.appendRotateBy(1.234);
  t.appendScaleBy(0.37, 5.5);
  expectMatrix(HVAffineTransform(t.description()), matrixOf(t), 5e-11);

  struct Case {
    const char* name;
    std::string text;
    Matrix expected;
  };
  // Numbers overwrite an identity matrix from the left until six are read or one cannot be read.
  // "Affine 2 0 5" therefore sets only the first row, and the second stays 0 1 0.
  const std::vector<Case> cases = {
      {"partial", "Affine 2 0 5", {2, 0, 5, 0, 1, 0}},
      {"missing word", "2 0 5 0 2 0", {1, 0, 0, 0, 1, 0}},
      {"empty", "", {1, 0, 0, 0, 1, 0}},
      {"word only", "Affine", {1, 0, 0, 0, 1, 0}},
      {"word in lower case", "affine 2 0 5 0 2 0", {1, 0, 0, 0, 1, 0}},
      {"leading white space", " \n\tAffine\n3 0   1\n0 3   2\n", {3, 0, 1, 0, 3, 2}},
      {"signs and exponents", "Affine +1.5 -2e1 .25 -.5 1E-2 7.", {1.5, -20, 0.25, -0.5, 0.01, 7}},
      {"stops at the first unreadable number", "Affine 1 2 3 x 5 6", {1, 2, 3, 0, 1, 0}},
      {"no special values", "Affine 2 nan 3", {2, 0, 0, 0, 1, 0}},
      {"no infinity", "Affine inf", {1, 0, 0, 0, 1, 0}},
      {"no doubled sign", "Affine 4 +-1", {4, 0, 0, 0, 1, 0}},
      {"out of range", "Affine 3 1e999 4", {3, 0, 0, 0, 1, 0}},
      {"extra text after six numbers", "Affine 1 2 3 4 5 6 7 junk", {1, 2, 3, 4, 5, 6}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    expectMatrix(HVAffineTransform(c.text), c.expected, 0);
  }
}

TEST(AffineTransform, ThreePointFit) {
  struct Case {
    const char* name;
    QPointF s1, d1, s2, d2, s3, d3;
    Matrix expected;
  };
  const std::vector<Case> cases = {
      // (0,0)->(1,2), (1,0)->(3,2), (0,1)->(1,5): x' = 2x + 1, y' = 3y + 2.
      {"axis scale", {0, 0}, {1, 2}, {1, 0}, {3, 2}, {0, 1}, {1, 5}, {2, 0, 1, 0, 3, 2}},
      // A quarter turn about (1, 1): x' = 1 - y, y' = x - 1.
      {"quarter turn about (1, 1)", {1, 1}, {0, 0}, {2, 1}, {0, 1}, {1, 2}, {-1, 0}, {0, -1, 1, 1, 0, -1}},
      // A shear with the points given in an order that needs pivoting.
      {"shear", {0, 3}, {6, 3}, {2, 0}, {2, 0}, {1, 1}, {3, 1}, {1, 2, 0, 0, 1, 0}},
      {"collinear sources", {0, 0}, {1, 2}, {1, 1}, {3, 2}, {2, 2}, {1, 5}, {1e20, 0, 0, 0, 1e20, 0}},
      {"coincident sources", {1, 1}, {1, 2}, {1, 1}, {3, 2}, {4, 0}, {1, 5}, {1e20, 0, 0, 0, 1e20, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const HVAffineTransform t = HVAffineTransform::threePointTransform(c.s1, c.d1, c.s2, c.d2, c.s3, c.d3);
    // Sources on one line or at one point determine no map, and the fit falls back to exactly the
    // 1e20 scale of a singular inverse. Solved fits may carry rounding errors.
    expectMatrix(t, c.expected, c.expected[0] == 1e20 ? 0 : 1e-12);
  }

  // The fit is appended: it acts before what the receiver held.
  HVAffineTransform scaled = HVAffineTransform::scaleTransform(10);
  // The outer scale multiplies the fitted offsets too: x' = 10 · (2x + 1) = 20x + 10.
  scaled.appendThreePoint({0, 0}, {1, 2}, {1, 0}, {3, 2}, {0, 1}, {1, 5});
  expectMatrix(scaled, {20, 0, 10, 0, 30, 20});
}

TEST(AffineTransform, ArchiveRoundTrip) {
  // Values such as 0.1 and 1/3 have no finite binary form, so the exact comparison below requires
  // the archive to keep the doubles in full.
  const auto t = std::make_shared<HVAffineTransform>(fromMatrix({0.1, -2, 1e20, 3.5, 1.0 / 3, -7}));
  const std::vector<uint8_t> data = Archiver::archivedDataWithRootObject(t);
  const auto back = Unarchiver::unarchiveObjectWithData<HVAffineTransform>(data);
  ASSERT_TRUE(back);
  expectMatrix(*back, matrixOf(*t), 0);

  // A cut archive is refused, never half read.
  for (size_t cut = 0; cut < data.size(); ++cut) {
    const std::vector<uint8_t> shortData(data.begin(), data.begin() + static_cast<ptrdiff_t>(cut));
    EXPECT_FALSE(Unarchiver::unarchiveObjectWithData<HVAffineTransform>(shortData)) << "cut at " << cut;
  }
}
