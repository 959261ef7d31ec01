#pragma once
// A selection: a leaf of the selection tree that says which pixels of a
// layer an operation may change and how strongly. The base holds what every
// kind shares (combine type, intensity, outline mode and width, soft edge)
// and answers the whole layer as its mask; the kinds draw and render their
// shapes. Widths are in document points.
#include <QImage>
#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "document/layers/LayerPlacement.h"
#include "document/objects/TransformObject.h"

class Graphics;
class Mask;
class QPainter;

class Marquee : public TransformObject {
 public:
  // Combine types.
  static constexpr int kAdd = 0;
  static constexpr int kSubtract = 1;
  static constexpr int kIntersect = 2;

  // The transform is a translation to the anchor; add, intensity 1, no
  // outline, hard edge; the name is the localized text keyed by the class
  // name (the kinds replace it).
  explicit Marquee(QPointF anchor = QPointF(0, 0), const std::string& className = "Marquee");
  ~Marquee() override;

  std::shared_ptr<GroupObject> copy() const override;
  int memorySize() const override;

  void setMarqueeType(int type) { marqueeType_ = type; }
  int marqueeType() const { return marqueeType_; }
  void setIntensity(double intensity) { intensity_ = intensity; }
  double intensity() const { return intensity_; }
  void setSmoothstep(double points) { smoothstep_ = points; }
  double smoothstep() const { return smoothstep_; }
  void setOutline(double points) { outline_ = points; }
  double outline() const { return outline_; }
  void setIsOutline(bool outline) { isOutline_ = outline; }
  bool isOutline() const { return isOutline_; }
  virtual bool canHandleSmoothstep() const { return true; }
  virtual bool canHandleOutline() const { return true; }

  // The whole layer with this selection's type and intensity; the kinds
  // answer their rendered shape, or null when they render to nothing.
  virtual std::shared_ptr<Mask> maskForLayer(const LayerPlacement& layer) const;

  bool isPointOnObject(QPointF point, double zoom) const override;  // false: the kinds test
  bool isPointInObject(QPointF point, double zoom) const override;

  // Paths of more than 10000 points keep still ants on timer passes.
  virtual bool isLongPath() const { return false; }

  // Drawing in a document view (category Tiro), in document coordinates.
  virtual void drawMarqueeWithZoom(QPainter& painter, double zoom, double phase) const;
  virtual void drawBoundsKnobsWithZoom(QPainter& painter, double zoom) const;
  void drawAtZoom(QPainter& painter, double zoom, const QRectF& visibleRect, DocumentQuery* context) override;
  bool isHighlightedInContext(const DocumentQuery* context) const override;
  static void incPhase();
  static int phase();
  static double phaseFraction();  // (phase mod 8) / 8
  static void setTimerRedraw(bool timerRedraw);
  static void setAnimatesBitmapAnts(bool animates);

  // Icons: black shapes on transparent ground; null here.
  virtual QImage iconWithSizeForFrame(QSizeF size, const QRectF& frame) const;
  QImage iconWithSize(QSizeF size) override;
  // One icon of several selections, combined by their types.
  static QImage iconWithSizeForMarquees(QSizeF size, const std::vector<std::shared_ptr<Marquee>>& marquees,
                                        const QRectF& frame);

  // One selection per file (the folder form of documents).
  bool archiveToPath(const std::string& path, bool compressed) const override;
  static std::shared_ptr<Marquee> unarchiveFromPath(const std::string& path);

  // The localized names of new selections; without a string table a key is
  // its own text.
  static void setLocalizer(std::function<std::string(const std::string&)> localizer);
  static std::string localizedString(const std::string& key);

  // Transform object values, then intensity, outline, soft edge, type, outline flag.
  void encodeWithCoder(Archiver& coder) const override;
  bool initWithCoder(Unarchiver& coder) override;

 protected:
  Marquee(const Marquee& other);

 private:
  int marqueeType_ = kAdd;
  bool isOutline_ = false;
  double outline_ = 0.0;
  double smoothstep_ = 0.0;
  double intensity_ = 1.0;
};
