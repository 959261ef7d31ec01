#pragma once
// The vector drawing the object trees use: a PostScript-like graphics state
// (current transformation matrix, current path, line width, join, cap, dash,
// colour, font) with user paths, fills, strokes, hit tests, flattening and
// bounding boxes, drawn with QPainter onto an off-screen image or through a
// view's painter.
//
// Spaces: the current path is kept in base space, the space the context
// started in (pixels with y upwards and the origin at the lower-left corner
// for an image; the painter's own coordinates for a painter). Points handed
// in are in user space, which the current matrix maps to base space, as in
// PostScript: building a path and changing the matrix may interleave.
//
// gsave saves the whole state, the current path included; grestore brings it
// back. fill, eofill and stroke consume the current path.
//
// Widths and dash lengths are in user-space units. Line width 0 is the
// thinnest line the target draws (one device pixel, dashes measured in user
// space all the same).
#include <QColor>
#include <QImage>
#include <QPainterPath>
#include <QPointF>
#include <QRawFont>
#include <QRectF>
#include <QTransform>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class QPainter;

class Graphics {
 public:
  // User path operator codes: each takes a fixed number of points.
  static constexpr uint8_t dps_setbbox = 0;  // 2 points, ignored
  static constexpr uint8_t dps_moveto = 1;
  static constexpr uint8_t dps_lineto = 3;
  static constexpr uint8_t dps_curveto = 5;  // control 1, control 2, end
  static constexpr uint8_t dps_closepath = 10;
  // The number of points an operator takes (0 for an unknown code).
  static int pointsOfOperator(uint8_t op);

  // Only path geometry: bounding boxes, flattening, hit tests.
  Graphics();
  // Draws into the image (antialiased): base space is its pixels, y upwards.
  // The image must outlive the context and keep its format: Alpha8,
  // Grayscale8, ARGB32 or RGBA8888 (premultiplied or not).
  explicit Graphics(QImage& image);
  // Draws through a view's painter; base space is the painter's coordinates
  // at the time the context is made.
  explicit Graphics(QPainter& painter);
  ~Graphics();
  Graphics(const Graphics&) = delete;
  Graphics& operator=(const Graphics&) = delete;

  // State.
  void gsave();
  void grestore();  // nothing without a matching gsave
  const QTransform& currentMatrix() const { return state_.ctm; }
  void setMatrix(const QTransform& m) { state_.ctm = m; }
  // Concatenates m (m acts first, then the current matrix), PostScript's order
  // of values: a b c d tx ty.
  void concat(const QTransform& m);
  void concat(float a, float b, float c, float d, float tx, float ty);
  void translate(double tx, double ty);
  void scale(double sx, double sy);

  void setLineWidth(double width);
  double lineWidth() const { return state_.lineWidth; }
  void setLineJoin(int join);  // 0 miter, 1 round, 2 bevel
  void setLineCap(int cap);    // 0 butt, 1 round, 2 square
  // Dash lengths in user-space units, alternately on and off; an empty
  // pattern (or one of only zeros) is a solid line.
  void setDash(const std::vector<double>& pattern, double offset);
  void setGray(double gray);
  void setAlpha(double alpha);
  void setRGBColor(double r, double g, double b);
  void setColor(const QColor& color);
  const QColor& color() const { return state_.color; }

  // The current path. Coordinates in user space.
  void newPath();
  void moveTo(double x, double y);
  void rmoveTo(double dx, double dy);  // nothing without a current point
  void lineTo(double x, double y);     // a moveto without a current point
  void curveTo(double x1, double y1, double x2, double y2, double x3, double y3);
  void closePath();
  bool hasCurrentPoint() const { return state_.path.hasCurrent; }
  QPointF currentPoint() const;  // in user space; (0, 0) without one
  bool isPathEmpty() const { return state_.path.elements.empty(); }
  // Curves replaced by straight segments within a tenth of a base unit.
  void flattenPath();
  // The box of the path's points (control points of curves included, like
  // PostScript; flatten first for the tight box) mapped back to user space;
  // false and the zero rectangle for an empty path.
  bool pathBBox(QRectF& box) const;

  // User paths: n points (2n floats) and the operators that take them.
  // Operators asking for more points than remain stop the path there.
  void uappend(const float* coords, int coordCount, const uint8_t* ops, int opCount);
  void ufill(const float* coords, int coordCount, const uint8_t* ops, int opCount);
  void ustroke(const float* coords, int coordCount, const uint8_t* ops, int opCount);
  bool inufill(QPointF p, const float* coords, int coordCount, const uint8_t* ops, int opCount) const;
  bool inustroke(QPointF p, const float* coords, int coordCount, const uint8_t* ops, int opCount) const;

  // Painting with the current path, which is then cleared.
  void fill();    // non-zero winding
  void eofill();  // even-odd
  void stroke();
  void clip();    // intersects the target's clip with the path (non-zero); keeps the path
  // Fills the rectangle (user space) without touching the current path.
  void rectFill(const QRectF& rect);
  // Hit tests of a user-space point against the current path.
  bool inFill(QPointF p) const;
  bool inEoFill(QPointF p) const;
  bool inStroke(QPointF p) const;  // with the current width, join, cap and dash

  // Text: the font by its PostScript name ("Times-Roman", "Helvetica-Bold",
  // ...) at a size in user units, matched through fontconfig to the
  // metric-compatible outlines the machine has, else to a fallback font.
  // False (and no font) only when no font at all can be had.
  bool selectFont(const std::string& postScriptName, double size);
  bool hasFont() const { return state_.font && state_.font->raw.isValid(); }
  // Appends the outlines of the characters (Latin-1 codes) at the current
  // point, which moves on by their advances; nothing without a current point.
  // The flag is PostScript's: outlines for filling (true) or for stroking.
  void charPath(const std::string& text, bool forFill);
  // The advance of the text in the current font, in user units.
  double stringWidth(const std::string& text) const;
  // The family the font of a PostScript name resolves to (for tests and
  // the inspector).
  static std::string resolvedFamilyForFont(const std::string& postScriptName);

  // The current path in base space as a Qt path (non-zero fill rule).
  QPainterPath basePath() const;

 private:
  struct Element {
    QPainterPath::ElementType type;  // MoveTo, LineTo, CurveTo (then two CurveToData)
    QPointF p;                       // base space
    bool closes = false;             // a closepath (a line back to the subpath's start)
  };
  struct Path {
    std::vector<Element> elements;
    QPointF current;  // base space
    QPointF start;    // of the subpath
    bool hasCurrent = false;
  };
  struct Font {
    QRawFont raw;       // at kDesignSize pixels
    double size = 0;    // user units
  };
  struct State {
    QTransform ctm;
    Path path;
    double lineWidth = 1.0;
    Qt::PenJoinStyle join = Qt::MiterJoin;
    Qt::PenCapStyle cap = Qt::FlatCap;
    std::vector<double> dash;
    double dashOffset = 0;
    QColor color = Qt::black;
    std::shared_ptr<const Font> font;
  };

  void appendUserPath(Path& path, const float* coords, int coordCount, const uint8_t* ops, int opCount) const;
  static QPainterPath toQt(const Path& path, Qt::FillRule rule);
  QPainterPath strokeOutline(const Path& path) const;  // base space
  void fillBase(const QPainterPath& path);
  QTransform deviceTransform() const;  // base space to the target's pixels

  State state_;
  std::vector<State> stack_;
  QPainter* painter_ = nullptr;
  std::unique_ptr<QPainter> ownPainter_;
  QTransform base_;  // base space to the painter's device
};
