/*
 * Supplies the defaults that kinds of selection build on: a translation to the anchor, a mask of
 * the whole layer, no hits and no icon. It also combines the icons of several selections into one
 * picture and archives the shared values. Names are localized once, at construction, so a
 * localizer set later affects new selections only.
 */
#include "document/selections/Marquee.h"

#include <QPainter>

#include <cmath>

#include "document/masks/Mask.h"

namespace {
std::function<std::string(const std::string&)>& localizer() {
  // Created on first use, so selections built during static initialization find it ready.
  static std::function<std::string(const std::string&)> f;
  return f;
}
}  // namespace

Marquee::Marquee(QPointF anchor, const std::string& className) {
  HVAffineTransform t = transform();
  t.appendTranslateBy(anchor.x(), anchor.y());
  setTransform(t);
  setName(localizedString(className));
}

Marquee::Marquee(const Marquee& other) = default;

Marquee::~Marquee() = default;

// Yields a plain Marquee, so a kind that does not override this loses its own type and fields when
// copied.
std::shared_ptr<GroupObject> Marquee::copy() const { return std::shared_ptr<GroupObject>(new Marquee(*this)); }

int Marquee::memorySize() const { return TransformObject::memorySize() + 72; }

std::shared_ptr<Mask> Marquee::maskForLayer(const LayerPlacement& layer) const {
  auto mask = std::make_shared<Mask>(0, 0, layer.pixelsWide, layer.pixelsHigh);
  mask->setMarqueeType(marqueeType_);
  mask->setIntensity(intensity_);
  return mask;
}

bool Marquee::isPointOnObject(QPointF, double) const { return false; }

bool Marquee::isPointInObject(QPointF, double) const { return false; }

QImage Marquee::iconWithSizeForFrame(QSizeF, const QRectF&) const { return QImage(); }

QImage Marquee::iconWithSize(QSizeF) { return QImage(); }

// Works in three passes, add, subtract, intersect, so the list order between types does not
// matter: a subtraction listed first still cuts into a later addition. Null entries are skipped.
QImage Marquee::iconWithSizeForMarquees(QSizeF size, const std::vector<std::shared_ptr<Marquee>>& marquees,
                                        const QRectF& frame) {
  // Rounds up and keeps at least one pixel: 15.2 becomes 16, and 0 becomes 1.
  const int w = std::max(1, int(std::ceil(size.width())));
  const int h = std::max(1, int(std::ceil(size.height())));
  QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
  bool anyAdd = false;
  for (const auto& m : marquees)
    if (m && m->marqueeType() == kAdd) anyAdd = true;
  // Without an add selection everything starts selected, to be cut down.
  image.fill(anyAdd ? Qt::transparent : Qt::black);
  QPainter painter(&image);
  // Indexed by combine type, so the order must follow kAdd, kSubtract, kIntersect.
  const QPainter::CompositionMode modes[3] = {QPainter::CompositionMode_SourceOver,
                                              QPainter::CompositionMode_DestinationOut,
                                              QPainter::CompositionMode_DestinationIn};
  for (int type = kAdd; type <= kIntersect; ++type) {
    for (const auto& m : marquees) {
      if (!m || m->marqueeType() != type) continue;
      const QImage icon = m->iconWithSizeForFrame(size, frame);
      // A null icon, as the base answers, leaves the picture unchanged.
      if (icon.isNull()) continue;
      painter.setCompositionMode(modes[type]);
      painter.drawImage(0, 0, icon);
    }
  }
  return image;
}

// Files

bool Marquee::archiveToPath(const std::string& path, bool) const {
  return Archiver::archiveRootObjectToFile(self(), path);
}

std::shared_ptr<Marquee> Marquee::unarchiveFromPath(const std::string& path) {
  return Unarchiver::unarchiveObjectWithFile<Marquee>(path);
}

void Marquee::setLocalizer(std::function<std::string(const std::string&)> f) { localizer() = std::move(f); }

std::string Marquee::localizedString(const std::string& key) {
  return localizer() ? localizer()(key) : key;
}

// Archiving

void Marquee::encodeWithCoder(Archiver& coder) const {
  // Values carry no keys, so initWithCoder must read them in exactly this order, the base class
  // first.
  TransformObject::encodeWithCoder(coder);
  coder.encodeDouble(intensity_);
  coder.encodeDouble(outline_);
  coder.encodeDouble(smoothstep_);
  coder.encodeInt(marqueeType_);
  coder.encodeBool(isOutline_);
}

bool Marquee::initWithCoder(Unarchiver& coder) {
  if (!TransformObject::initWithCoder(coder)) return false;
  intensity_ = coder.decodeDouble();
  outline_ = coder.decodeDouble();
  smoothstep_ = coder.decodeDouble();
  marqueeType_ = coder.decodeInt();
  isOutline_ = coder.decodeBool();
  // One check covers all the reads above; on false the fields may already have been overwritten.
  return !coder.failed();
}

// The 0 is the archive version. MarqueeGroup registers 1 and tests for it before reading its later
// field.
OV_REGISTER_ARCHIVABLE(Marquee, 0, TransformObject, GroupObject)
