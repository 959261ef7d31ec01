/*
 * Builds layers around a bitmap, places them in a document, answers geometry and hit tests from
 * the pixels and the transform, and keeps rendered icons. The initWithBitmap variants end in
 * placeBitmap, which settles the centre, hands the pixels to assignNewBitmap and then sets scale,
 * centre and name. Icons and the screen's reduced copies derive from bitmap_, so assignNewBitmap
 * and recache drop them when the pixels change. Between beginAvoidCache and endAvoidCache no icon
 * is looked up or stored.
 */
#include "document/layers/Layer.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>

#include "document/layers/LayerContext.h"
#include "document/layers/LayerEnvironment.h"
#include "document/objects/GroupRoot.h"
#include "kit/MemoryManagement.h"
#include "raster/OBitmap.h"
#include "raster/PixelRow.h"

const QPointF HVCenterPoint(-12345.0, -54321.0);

namespace {

bool isCenterPoint(QPointF p) { return p.x() == HVCenterPoint.x() && p.y() == HVCenterPoint.y(); }

QPointF centerOf(const QRectF& r) { return QPointF(r.x() + r.width() / 2, r.y() + r.height() / 2); }

// Trailing slashes go first, so "/art/poster/" gives "poster"; a lone "/" and an empty path come
// back unchanged.
std::string lastPathComponent(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  const size_t slash = path.rfind('/');
  return slash == std::string::npos || path.size() == 1 ? path : path.substr(slash + 1);
}

// A points-per-pixel scale; a bitmap without a size in points counts 72 dpi.
double pointsPerPixel(double points, int pixels) {
  // Zero pixels give infinity or NaN and a missing size gives 0; these fall back to 1.0, one point
  // a pixel.
  const double s = points / pixels;
  return std::isfinite(s) && s > 0 ? s : 1.0;
}

}  // namespace

// Six significant digits without trailing zeros: 12.50 becomes "12.5" and 1234567 becomes
// "1.23457e+06". Such text is far shorter than the buffer, so the conversion cannot run out of
// room.
std::string Layer::shortG(double value) {
  char buf[64];
  const auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, 6);
  return std::string(buf, res.ptr);
}

Layer::Layer() { setup(); }

// The pixels are duplicated, so painting on the copy leaves the original alone. Icons, the
// avoid-cache flag and observed_ are left at their defaults: the copy does not watch the document,
// even when the original does.
Layer::Layer(const Layer& other)
    : TransformObject(other),
      BitmapHolder(other),
      bitmap_(other.bitmap_ ? std::make_shared<OBitmap>(*other.bitmap_) : nullptr),
      document_(other.document_),
      originalRepresentation_(other.originalRepresentation_),
      qFactor_(other.qFactor_),
      compression_(other.compression_),
      fade_(other.fade_),
      alphaMask_(other.alphaMask_) {}

// Plain new, because std::make_shared could not reach the protected copy constructor.
std::shared_ptr<GroupObject> Layer::copy() const { return std::shared_ptr<GroupObject>(new Layer(*this)); }

void Layer::setup() {
  fade_ = 0;
  descriptions_.clear();
  caches_.clear();
  avoidingCache_ = false;
}

// Creation

std::shared_ptr<Layer> Layer::initWithBitmap(std::shared_ptr<OBitmap> bitmap, Document* document, QPointF center,
                                             const QImage& representation) {
  // A layer made for a document lives in the document's zone.
  auto layer = HVMakeSharedInZone<Layer>(document ? HVZone::zoneOf(document) : nullptr);
  if (!layer->placeBitmap(std::move(bitmap), document, center, representation)) return nullptr;
  return layer;
}

std::shared_ptr<Layer> Layer::initWithBitmap(std::shared_ptr<OBitmap> bitmap, Document* document, QPointF center) {
  return initWithBitmap(std::move(bitmap), document, center, QImage());
}

std::shared_ptr<Layer> Layer::initWithBitmap(std::shared_ptr<OBitmap> bitmap, Document* document) {
  return initWithBitmap(std::move(bitmap), document, HVCenterPoint, QImage());
}

// A given bitmap wins over the representation, which is then only remembered. False means that
// nothing on the layer was changed, and initWithBitmap drops it.
bool Layer::placeBitmap(std::shared_ptr<OBitmap> bitmap, Document* document, QPointF center,
                        const QImage& representation) {
  if (!bitmap && representation.isNull()) return false;
  if (!bitmap) bitmap = OBitmap::bitmapFromImage(representation);
  // Without pixels there is nothing to place and no scale to give it.
  if (!bitmap || !bitmap->isValid()) return false;

  LayerEnvironment& env = LayerEnvironment::current();
  // The active view counts only when it is a LayerContext showing this very document. Without a
  // document the rectangle is empty and the centre becomes (0, 0).
  if (isCenterPoint(center)) {
    DocumentQuery* active = document ? env.activeContext() : nullptr;
    auto* view = dynamic_cast<LayerContext*>(active);
    if (view && active->document() == document)
      center = centerOf(view->visibleRect());
    else
      center = centerOf(document ? env.documentBoundingBox(document) : QRectF());
  }

  // The bitmap goes in first, because untransformedBoundingBox is empty without it. The centre
  // comes last, since setting the transform afterwards would replace the position.
  assignNewBitmap(bitmap);
  HVAffineTransform placement;
  // A bitmap 600 pixels and 144 points wide gets the scale 0.24, which dpi() reads back as 300.
  placement.appendScaleBy(pointsPerPixel(bitmap->size().width(), bitmap->pixelsWide()),
                          pointsPerPixel(bitmap->size().height(), bitmap->pixelsHigh()));
  TransformObject::setTransform(placement);
  setCenterPoint(center);

  document_ = document;
  std::string base = document ? lastPathComponent(env.documentName(document)) : std::string();
  if (base.empty()) base = env.localizedString("Untitled");
  // The new layer is not yet among those counted, hence the 1: a document "/art/Poster" with two
  // layers names it "Poster - 3".
  const int number = (document ? env.layerCount(document) : 0) + 1;
  setName(base + " - " + std::to_string(number));

  bitmap_->getCompression(&compression_, &qFactor_);
  originalRepresentation_ = representation;
  return true;
}

// For a size of 800 × 600 and a bitmap of 200 × 100 points the anchor is (300, 250). Without a
// bitmap it is the middle of the size.
void Layer::centerForDocSize(QSizeF size) {
  const QSizeF points = bitmap_ ? bitmap_->size() : QSizeF();
  setAnchor(QPointF(size.width() / 2 - points.width() / 2, size.height() / 2 - points.height() / 2));
}

// Pixels and geometry

void Layer::assignNewBitmap(std::shared_ptr<OBitmap> bitmap) {
  if (!bitmap) return;
  // The old pixels may live on in an undo entry, without the screen's reduced copies.
  if (bitmap_ && bitmap_ != bitmap) bitmap_->reductions().release();
  // The new bitmap must be in place before recache, which also marks the reduced copies of bitmap_
  // as stale. The parent recalculates last, when the layer already reports its new pixel size; the
  // transform is left as it was.
  bitmap_ = std::move(bitmap);
  bitmap_->getCompression(&compression_, &qFactor_);
  recache();  // the icons showed the old pixels
  if (GroupRoot* parent = supergroup()) parent->recalc();
}

QRectF Layer::untransformedBoundingBox() const {
  if (!bitmap_) return QRectF();
  return QRectF(0, 0, bitmap_->pixelsWide(), bitmap_->pixelsHigh());
}

// The determinant is the factor by which areas grow, so its root is the mean linear scale and
// rotation does not matter. Scales of 0.24 and 0.96 give 0.48, that is 150 dpi. The negated test
// also catches NaN.
double Layer::dpi() const {
  const double det = std::fabs(transform().determinant());
  if (!(det > 0) || !std::isfinite(det)) return 72.0;
  return 72.0 / std::sqrt(det);
}

LayerPlacement Layer::placement() const {
  LayerPlacement p;
  if (bitmap_) {
    p.pixelsWide = bitmap_->pixelsWide();
    p.pixelsHigh = bitmap_->pixelsHigh();
  }
  p.dpi = dpi();
  p.transform = transform();
  return p;
}

void Layer::setDpi(double dpi) {
  if (bitmap_) bitmap_->setDpi(dpi);
}

int Layer::memorySize() const {
  if (!bitmap_) return 0;
  // Widened before multiplying: 40000 × 30000 pixels of 32 bits are 4.8 billion bytes, too many
  // for an int, and are reported as INT_MAX.
  const int64_t bytes = int64_t(bitmap_->bitsPerPixel()) * bitmap_->pixelsWide() * bitmap_->pixelsHigh() / 8;
  return static_cast<int>(std::min<int64_t>(bytes, INT_MAX));
}

bool Layer::isTransparent() const { return bitmap_ && bitmap_->hasAlpha(); }

std::string Layer::description() const {
  char text[64];
  std::snprintf(text, sizeof text, "%d * %d, %d bps", bitmap_ ? bitmap_->pixelsWide() : 0,
                bitmap_ ? bitmap_->pixelsHigh() : 0, bitmap_ ? bitmap_->bitsPerSample() : 0);
  return text;
}

// Display state

void Layer::decFade() {
  if (fade_ > 0) --fade_;
}

// The layer paints nothing itself; the view composes it. A context that is no LayerContext, or
// does not list this very object, shows nothing.
void Layer::drawAtZoom(QPainter&, double, const QRectF&, DocumentQuery* context) {
  if (!isActive() || !context) return;
  auto* view = dynamic_cast<LayerContext*>(context);
  if (!view) return;
  const GroupObjectList& shown = view->activeLayers();
  if (std::none_of(shown.begin(), shown.end(), [this](const auto& o) { return o.get() == this; })) return;
  view->layerDisplayCallback(*this);
}

bool Layer::isPointOnObject(QPointF point, double) const {
  if (!bitmap_ || !bitmap_->isValid()) return false;
  // The test runs in pixel coordinates, so a rotated or scaled layer is hit by its real outline
  // and not by its bounding box.
  const QPointF p = transform().inverseTransform().transformPoint(point);
  const double fx = std::floor(p.x());
  const double fy = std::floor(p.y());
  const int w = bitmap_->pixelsWide();
  const int h = bitmap_->pixelsHigh();
  // Compared before any conversion: far-off points do not fit an int.
  if (!(fx >= 0 && fx < w && fy >= 0 && fy < h)) return false;
  const int x = static_cast<int>(fx);
  // Rows are stored top first while y runs upwards: in a bitmap 100 pixels high, y = 0.5 lies in
  // row 99.
  const int row = h - 1 - static_cast<int>(fy);
  // The cache is read just below, so the bitmap has to be set up first.
  if (!bitmap_->initialized()) bitmap_->setupBitmap();
  const HVBitmap::Cache& c = bitmap_->cache();
  int alpha;
  if (bitmap_->isCMYKA()) {
    CMYKAPixel pixel;
    HVGetRowCMYKA(c.data, &pixel, x, row, 1, c.bpr, c.bps, c.spp, c.space, c.planar, c.alpha);
    alpha = pixel.a;
  } else {
    RGBAPixel pixel;
    HVGetRowRGBA(c.data, &pixel, x, row, 1, c.bpr, c.bps, c.spp, c.space, c.planar, c.alpha);
    alpha = pixel.a;
  }
  // An alpha of 38 is still a miss and 39 a hit, so clicks fall through faint pixels.
  return alpha > 38;
}

// Icons

QImage Layer::iconWithSize(QSizeF size) {
  // The platform's text of a size, as in NSStringFromSize.
  const std::string key = "{" + shortG(size.width()) + ", " + shortG(size.height()) + "}";
  if (!avoidingCache_) {
    const auto hit = std::find(descriptions_.begin(), descriptions_.end(), key);
    if (hit != descriptions_.end()) return caches_[static_cast<size_t>(hit - descriptions_.begin())];
  }
  QImage icon = LayerEnvironment::current().renderLayers({self()}, size, 0);
  // A null icon is not stored, so a failed rendering is tried again at the next request. Key and
  // icon are added together because the lookup uses the key's index for both vectors.
  if (!avoidingCache_ && !icon.isNull()) {
    descriptions_.push_back(key);
    caches_.push_back(icon);
  }
  return icon;
}

void Layer::recache() {
  descriptions_.clear();
  caches_.clear();
  // What made the icons stale (an undo, new pixels) makes the screen's reduced copies stale too.
  if (bitmap_) bitmap_->pixelsChanged(0, bitmap_->pixelsHigh());
}

// Drops the icons made so far as well. Those rendered until endAvoidCache are not kept, so none
// showing half-finished pixels can outlast the job.
void Layer::beginAvoidCache() {
  avoidingCache_ = true;
  recache();
}

LayerInfo Layer::layerInfo() const {
  LayerInfo info;
  info.fade = static_cast<uint8_t>(fade_ & 0xff);
  info.alphaMask = alphaMask_;
  info.boundingBox = boundingBox();
  info.dpi = dpi();
  // Without a bitmap the fields below keep their zeros and the empty name.
  if (!bitmap_) return info;
  const OBitmap& b = *bitmap_;
  info.hasAlpha = b.hasAlpha();
  info.isPlanar = b.isPlanar();
  info.colorSpaceName = b.colorSpaceName();
  // Taken from the bitmap, so it can differ from compression_, which setCompression changes alone.
  info.compression = b.compression();
  info.compressionFactor = b.compressionFactor();
  info.bitsPerSample = static_cast<unsigned>(b.bitsPerSample());
  info.samplesPerPixel = static_cast<unsigned>(b.samplesPerPixel());
  info.bytesPerRow = static_cast<unsigned>(b.bytesPerRow());
  info.bytesPerPlane = static_cast<unsigned>(b.bytesPerRow()) * static_cast<unsigned>(b.pixelsHigh());
  info.pixelsWide = static_cast<unsigned>(b.pixelsWide());
  info.pixelsHigh = static_cast<unsigned>(b.pixelsHigh());
  return info;
}
