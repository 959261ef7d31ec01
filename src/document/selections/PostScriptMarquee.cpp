/*
 * Turns an outline supplied by a subclass into boxes, masks, ants, handles, hit tests and icons.
 * Each of these that needs the outline goes through buildTransformedPostScriptPathForStroke, which
 * applies the selection's transform and then puts the caller's matrix back. The callers therefore
 * set up their own space first and stroke or fill afterwards, with line widths measured in that
 * space. For a mask the box is found in layer pixels, grown, cut to the layer's reach and only
 * then rasterised.
 */
#include "document/selections/PostScriptMarquee.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

#include "document/masks/BitmapMask.h"
#include "document/masks/MutableIntensityMap.h"
#include "kit/HVMaths.h"
#include "platform/BitmapImageRep.h"
#include "platform/Color.h"
#include "platform/Graphics.h"

namespace {

// Renderings larger than this many pixels a side are refused (nil mask).
constexpr double kMaxRenderSide = 1 << 20;

}  // namespace

PostScriptMarquee::PostScriptMarquee(QPointF anchor, const std::string& className) : Marquee(anchor, className) {}

PostScriptMarquee::PostScriptMarquee(const PostScriptMarquee& other) = default;

PostScriptMarquee::~PostScriptMarquee() = default;

std::shared_ptr<GroupObject> PostScriptMarquee::copy() const {
  return std::shared_ptr<GroupObject>(new PostScriptMarquee(*this));
}

void PostScriptMarquee::buildPostScriptPathForStroke(Graphics&, bool) const {}

void PostScriptMarquee::buildTransformedPostScriptPathForStroke(Graphics& g, bool forStroke) const {
  const QTransform saved = g.currentMatrix();
  g.concat(transform().toQTransform());
  buildPostScriptPathForStroke(g, forStroke);
  // Done before the matrix is restored, so that the point is the selection's local origin and not
  // the caller's.
  g.moveTo(0, 0);
  g.setMatrix(saved);
}

QRectF PostScriptMarquee::boundingBoxForTransform(const HVAffineTransform& t) const {
  Graphics g;
  // Set before the outline is appended, so points go from local to document coordinates and from
  // there into those of t.
  g.concat(t.inverseTransform().toQTransform());
  buildTransformedPostScriptPathForStroke(g, false);
  // With the matrix back at identity, pathBBox answers in the coordinates of t instead of mapping
  // the box back to the document.
  g.setMatrix(QTransform());
  g.flattenPath();
  QRectF box;
  g.pathBBox(box);
  return box;
}

QRectF PostScriptMarquee::boundingBox() const { return boundingBoxForTransform(HVAffineTransform()); }

int PostScriptMarquee::maskMarginForLayer(const LayerPlacement& layer, int smoothPixels) const {
  // Widths are in document points; the layer's transform says how many of
  // its pixels a point spans (the larger figure of its two axes).
  const double minScale = std::min(layer.transform.scaleX(), layer.transform.scaleY());
  // A layer scale of 0.5 gives 2 pixels per point, so a 6-point stroke reaches 6 pixels to each
  // side; with a soft edge of 4 the margin is 6 + 4 + 1 = 11. A scale that is not positive, or a
  // ratio beyond the limit, counts as 1.
  double pixelsPerPoint = minScale > 0 ? 1.0 / minScale : 1.0;
  if (!std::isfinite(pixelsPerPoint) || pixelsPerPoint > kMaxRenderSide) pixelsPerPoint = 1.0;
  const double halfStroke = isOutline() ? std::max(outline(), 0.0) / 2 * pixelsPerPoint : 0.0;
  // The cap on the half stroke keeps the conversion to int in range.
  return int(std::ceil(std::min(halfStroke, kMaxRenderSide) + smoothPixels + 1));
}

std::shared_ptr<Mask> PostScriptMarquee::maskForLayer(const LayerPlacement& layer) const {
  QRectF box = boundingBoxForTransform(layer.transform);
  // Past the longest kernel a softer edge blurs no further; bounded there,
  // the rendering and its blur stay within reach of the layer.
  const double soft = layer.dpi * smoothstep() / 72.0;
  // At 144 dpi a smoothstep of 3 points comes to 6 pixels, if the kernel limit allows that many.
  int s = soft > 0 ? int(HVRound(std::min(soft, double(MutableIntensityMap::kMaxKernelLength)))) : 0;
  int f = 1;
  if (s == 1) {  // a one-pixel soft edge is antialiasing at twice the size
    f = 2;
    s = 0;
  }
  const int m = maskMarginForLayer(layer, s);
  box.adjust(-m, -m, m, m);
  // Only what can reach the layer's pixels is rendered: a selection far
  // larger than the layer must not cost a huge rasterisation.
  // Only the blur, half its kernel, carries anything rendered outside the
  // layer into it: nothing further counts, however wide the stroke.
  const int reach = s / 2 + 1;
  if (box.width() >= 1.0 && box.height() >= 1.0)
    box = box.intersected(
        QRectF(-reach, -reach, double(layer.pixelsWide) + 2 * reach, double(layer.pixelsHigh) + 2 * reach));
  // Written as a negated test so that a NaN size is refused as well; a box that misses the layer
  // comes out of the intersection empty and also ends here.
  if (!(box.width() >= 1.0 && box.height() >= 1.0)) return nullptr;
  if (box.width() > kMaxRenderSide || box.height() > kMaxRenderSide || std::abs(box.x()) > kMaxRenderSide ||
      std::abs(box.y()) > kMaxRenderSide)
    return nullptr;
  // A box from x = 2.6 to 7.6 gives ox = 2 and a right edge of 8, so w is 6, or 12 at double size.
  // For a negative origin the fraction dropped here is less than the one spare pixel in the
  // margin.
  const int ox = int(box.x());  // towards zero
  const int oy = int(box.y());
  const int w = f * (int(std::ceil(box.x() + box.width())) - ox);
  const int h = f * (int(std::ceil(box.y() + box.height())) - oy);
  auto made = BitmapImageRep::initWithBitmapDataPlanes(nullptr, w, h, 8, 4, true, false, NSCalibratedRGBColorSpace);
  if (!made) return nullptr;
  auto bitmap = std::make_shared<BitmapImageRep>(std::move(*made));
  {
    // The image wraps the bitmap's own memory, so the drawing lands directly in the pixels the
    // mask will hold. The enclosing block ends the painting before those pixels are read.
    QImage image(bitmap->bitmapData(), w, h, bitmap->bytesPerRow(), QImage::Format_RGBA8888_Premultiplied);
    Graphics g(image);
    // Points pass through these steps in reverse order: document to layer pixels, then the shift
    // that puts pixel (ox, oy) at the bitmap's corner, then the doubling for antialiasing.
    g.scale(f, f);
    g.translate(-ox, -oy);
    g.newPath();
    g.setRGBColor(1, 1, 1);
    g.setAlpha(1);
    g.concat(layer.transform.inverseTransform().toQTransform());
    buildTransformedPostScriptPathForStroke(g, isOutline());
    if (isOutline()) {
      g.setLineJoin(1);
      // The outline helper has already restored the matrix, so this width is in document points,
      // as maskMarginForLayer assumes, and is not stretched by the selection's own transform.
      g.setLineWidth(outline());
      g.stroke();
    } else {
      g.fill();
    }
  }
  // A rendering that covers nothing is no mask.
  bool covered = false;
  // Looks at the alpha byte, the fourth of each pixel, and stops at the first one that is not 0.
  for (int y = 0; y < h && !covered; ++y) {
    const unsigned char* row = bitmap->bitmapData() + int64_t(y) * bitmap->bytesPerRow();
    for (int x = 0; x < w; ++x)
      if (row[4 * x + 3]) {
        covered = true;
        break;
      }
  }
  if (!covered) return nullptr;
  // The last argument tells the mask that its bitmap has twice the layer's resolution; in that
  // case s is 0 and no blur is added.
  auto mask = std::make_shared<BitmapMask>(ox, oy, bitmap, f == 2);
  mask->setSmoothstep(s);
  mask->setMarqueeType(marqueeType());
  mask->setIntensity(intensity());
  return mask;
}

// Ants and handles

double PostScriptMarquee::antDashLength(double zoom) const { return (marqueeType() == kIntersect ? 5 : 10) / zoom; }

// Each condition reverses the direction of travel, so two of them cancel: a phase of 0.25 on a
// flipped subtract selection becomes 0.75 and then 0.25 again.
double PostScriptMarquee::antPhase(double p) const {
  if (marqueeType() == kSubtract) p = 1 - p;
  if (!positiveOrientation()) p = 1 - p;
  if (transform().isFlipped()) p = 1 - p;
  return p;
}

void PostScriptMarquee::drawMarqueeWithZoom(QPainter& painter, double zoom, double phase) const {
  const double d = antDashLength(zoom);
  const double p = antPhase(phase);
  Graphics g(painter);
  g.gsave();
  // A solid black line goes down first, so the gaps between the coloured dashes drawn over it show
  // black.
  g.setLineWidth(0);
  g.setGray(0);
  g.newPath();
  buildTransformedPostScriptPathForStroke(g, true);
  g.stroke();
  g.grestore();
  g.gsave();
  g.setLineWidth(0);
  g.setColor(antColor());
  // One phase cycle covers a dash and a gap. For an add selection at zoom 2, d is 5 and a phase of
  // 0.5 gives an offset of 5, half the period of 10.
  g.setDash({d, d}, double(int(p * 2 * d)));
  g.newPath();
  buildTransformedPostScriptPathForStroke(g, true);
  g.stroke();
  g.grestore();
}

void PostScriptMarquee::drawBoundsKnobsWithZoom(QPainter& painter, double zoom) const {
  const QRectF u = untransformedBoundingBox();
  // Only the turn of the transform is kept, so the handles follow the selection's rotation while
  // staying 8 screen points wide whatever its scale; a and b are their half sides.
  const HVAffineTransform r = transform().unscaledTransform().untranslatedTransform();
  const QPointF a = r.transformPoint(QPointF(8 / zoom, 0)) / 2;
  const QPointF b = r.transformPoint(QPointF(0, 8 / zoom)) / 2;
  std::vector<QPointF> centres;
  // Walks a 3 × 3 grid over the untransformed box and leaves out the centre, which gives the
  // corners and the middles of the sides.
  for (int j = 0; j < 3; ++j)
    for (int i = 0; i < 3; ++i)
      if (i != 1 || j != 1)
        centres.push_back(transform().transformPoint(QPointF(u.x() + u.width() * i / 2, u.y() + u.height() * j / 2)));
  Graphics g(painter);
  auto quads = [&](QPointF shift) {
    for (const QPointF& h0 : centres) {
      const QPointF h = h0 + shift;
      g.newPath();
      g.moveTo((h - a - b).x(), (h - a - b).y());
      g.lineTo((h + a - b).x(), (h + a - b).y());
      g.lineTo((h + a + b).x(), (h + a + b).y());
      g.lineTo((h - a + b).x(), (h - a + b).y());
      g.closePath();
      g.fill();
    }
  };
  g.setGray(0);
  quads(QPointF(1 / zoom, -1 / zoom));  // the shadow
  g.setGray(1.0 / 3);
  quads(QPointF(0, 0));
}

bool PostScriptMarquee::isPointOnObject(QPointF point, double zoom) const {
  Graphics g;
  // The width is divided by the zoom so that the reach around the outline stays the same on
  // screen.
  g.setLineWidth(11 / zoom);
  buildTransformedPostScriptPathForStroke(g, true);
  return g.inStroke(point);
}

bool PostScriptMarquee::isPointInObject(QPointF point, double) const {
  Graphics g;
  buildTransformedPostScriptPathForStroke(g, false);
  return g.inFill(point);
}

// Icons

QImage PostScriptMarquee::iconWithSizeForFrame(QSizeF size, const QRectF& frame) const {
  const int w = std::max(1, int(std::ceil(size.width())));
  const int h = std::max(1, int(std::ceil(size.height())));
  QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  // A frame without extent cannot be fitted: the icon stays empty.
  if (!(frame.width() > 0 && frame.height() > 0)) return image;
  Graphics g(image);
  g.setGray(0);
  g.setAlpha(1);
  // The smaller ratio fits the whole frame without distortion: a 200 × 100 frame in a 20 × 20 icon
  // gets k = 0.1 and is moved down by 5 to sit in the middle.
  const double k = std::min(size.width() / frame.width(), size.height() / frame.height());
  g.translate((size.width() - k * frame.width()) / 2, (size.height() - k * frame.height()) / 2);
  g.scale(k, k);
  g.translate(-frame.x(), -frame.y());
  if (isOutline()) {
    g.setLineWidth(outline());
    buildTransformedPostScriptPathForStroke(g, true);
    g.stroke();
  } else {
    buildTransformedPostScriptPathForStroke(g, false);
    g.fill();
  }
  return image;
}

QImage PostScriptMarquee::iconWithSize(QSizeF size) {
  QRectF f = boundingBox();
  if (isOutline()) {
    const double o = outline() / 2;
    // The bounding box covers only the outline itself; half the stroke lies beyond it and would be
    // cut off at the icon's edge.
    f.adjust(-o, -o, o, o);
  }
  return iconWithSizeForFrame(size, f);
}

OV_REGISTER_ARCHIVABLE(PostScriptMarquee, 0, Marquee, TransformObject, GroupObject)
