/*
 * Shows an inspector's picture in a small square and lets the user drag the inspector's settings
 * out of it. A left press that becomes a drag wraps a mime object around the inspector. That
 * object asks the inspector for its data when a target retrieves it, so a drop gets the controls
 * as they stand then.
 */
#include "actionmanager/EngineDragView.h"

#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>

#include "actionmanager/ActionReferenceSource.h"
#include "actionmanager/EngineInspector.h"
#include "actionmanager/ObjMgrEntry.h"
#include "engine/core/EngineData.h"
#include "kit/MouseDragged.h"

namespace {

// The current settings, made only when a destination asks for them.
class SettingsMimeData : public QMimeData {
 public:
  SettingsMimeData(EngineInspector* inspector, QString type) : inspector_(inspector), type_(std::move(type)) {}
  QStringList formats() const override { return {type_}; }
  bool hasFormat(const QString& type) const override { return type == type_; }

 protected:
  // Nothing is stored in the base class, so its answer is an empty one: given for another type,
  // for an inspector that is gone and for one without data.
  QVariant retrieveData(const QString& type, QMetaType preferred) const override {
    if (type != type_ || !inspector_) return QMimeData::retrieveData(type, preferred);
    auto data = inspector_->dataReflectingCurrentSettings();
    if (!data) return QMimeData::retrieveData(type, preferred);
    return EntryMimeData::encodeArray({data->stringForEngineData()});
  }

 private:
  // Turns null when the inspector is destroyed, as the payload can outlive it.
  QPointer<EngineInspector> inspector_;
  QString type_;
};

}  // namespace

EngineDragView::EngineDragView(EngineInspector* inspector, bool action, QWidget* parent)
    : QWidget(parent), inspector_(inspector), action_(action) {
  setFixedSize(kSide, kSide);
}

QImage EngineDragView::image() const {
  if (!image_.isNull()) return image_;
  static const QImage engine = ObjMgrEntry::resourceImage("EngineType");
  static const QImage module = ObjMgrEntry::resourceImage("Module");
  return action_ ? module : engine;
}

void EngineDragView::setImage(const QImage& image) {
  image_ = image;
  update();
}

QPoint EngineDragView::imageOrigin() const {
  // Fits the square but is not enlarged: 80 by 40 shrinks to 40 by 20 at (0, 10), while 16 by 16
  // keeps its size at (12, 12).
  const QSize size = image().size().scaled(kSide, kSide, Qt::KeepAspectRatio).boundedTo(image().size());
  return {(width() - size.width()) / 2, (height() - size.height()) / 2};
}

QMimeData* EngineDragView::dragData() const {
  return new SettingsMimeData(inspector_, QString::fromStdString(dragType()));
}

void EngineDragView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), palette().button());
  const QImage shown = image();
  if (shown.isNull()) return;
  const QSize size = shown.size().scaled(kSide, kSide, Qt::KeepAspectRatio).boundedTo(shown.size());
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.drawImage(QRect(imageOrigin(), size), shown);
}

void EngineDragView::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || !waitForMouseDrag(this, *event)) return;
  auto* drag = new QDrag(this);
  drag->setMimeData(dragData());
  const QImage shown = image();
  if (!shown.isNull()) {
    drag->setPixmap(QPixmap::fromImage(shown.scaled(kSide, kSide, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    drag->setHotSpot(event->position().toPoint() - imageOrigin());
  }
  // Copy is the only action offered, so a target cannot treat the drag as a move.
  drag->exec(Qt::CopyAction, Qt::CopyAction);
}
