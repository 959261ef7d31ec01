/*
 * Supplies a stored user path as the outline that the superclass renders, draws and hit-tests. The
 * constructors set the path and loading replaces it only with one that was decoded, so the methods
 * use it without a null check.
 */
#include "document/selections/PathMarquee.h"

namespace {
QRectF grownWhenFlat(QRectF r) {
  // A level line from (0, 0) to (10, 0) gets a box 12 wide and 2 high, so that later fitting and
  // scaling have an extent to work with.
  if (r.width() <= 0 || r.height() <= 0) r.adjust(-1, -1, 1, 1);
  return r;
}
}  // namespace

PathMarquee::PathMarquee(QPointF anchor, const std::string& className)
    : PostScriptMarquee(anchor, className), path_(std::make_shared<UserPath>()) {}

PathMarquee::PathMarquee(const PathMarquee& other) : PostScriptMarquee(other), path_(other.path_->copy()) {}

PathMarquee::~PathMarquee() = default;

std::shared_ptr<GroupObject> PathMarquee::copy() const { return std::shared_ptr<GroupObject>(new PathMarquee(*this)); }

QRectF PathMarquee::untransformedBoundingBox() const { return grownWhenFlat(path_->frame()); }

QRectF PathMarquee::boundingBoxForTransform(const HVAffineTransform& t) const {
  // A local point goes to the document by the selection's transform, then
  // back by the inverse of t.
  HVAffineTransform m = t.inverseTransform();
  m.appendTransform(transform());
  return grownWhenFlat(path_->boundingBoxForTransform(m));
}

void PathMarquee::buildPostScriptPathForStroke(Graphics& g, bool) const { path_->uappend(g); }

int PathMarquee::memorySize() const { return PostScriptMarquee::memorySize() + 4 + path_->memorySize(); }

void PathMarquee::encodeWithCoder(Archiver& coder) const {
  PostScriptMarquee::encodeWithCoder(coder);
  coder.encodeObject(path_);
}

bool PathMarquee::initWithCoder(Unarchiver& coder) {
  if (!PostScriptMarquee::initWithCoder(coder)) return false;
  auto path = coder.decodeObject<UserPath>();
  if (!path || coder.failed()) {
    coder.fail();
    return false;
  }
  // Assigned only after the checks, so a failed load leaves the former path in place and path_ is
  // never null.
  path_ = std::move(path);
  return true;
}

OV_REGISTER_ARCHIVABLE(PathMarquee, 0, PostScriptMarquee, Marquee, TransformObject, GroupObject)
