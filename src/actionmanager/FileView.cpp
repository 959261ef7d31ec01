/*
 * Draws the selected entries' icon scaled into a square and lets the user drag those entries from
 * it. setIconForEntries stores the image, the entries and the edit flag together, and painting,
 * dragging and the name field all work from that state. A press that becomes a drag packs the
 * entries into a new mime object, and a double click is passed on to the owner.
 */
#include "actionmanager/FileView.h"

#include <QLineEdit>
#include <QDrag>
#include <QMouseEvent>
#include <QPainter>

#include "actionmanager/ActionManager.h"
#include "kit/MouseDragged.h"
#include "platform/NotificationCenter.h"

FileView::FileView(QWidget* parent) : QWidget(parent) {
  setMinimumSize(kSide + 8, kSide + 8);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void FileView::setIconForEntries(const QImage& image, const ObjMgrEntryList& entries, bool edit) {
  image_ = image;
  entries_ = entries;
  // A null image turns editing off whatever the caller asked, so a drag, which needs edit_, has an
  // image to scale.
  edit_ = edit && !image.isNull();
  update();
  if (!editField_) return;
  const bool single = entries.size() == 1;
  editField_->setText(single ? QString::fromStdString(entries.front()->name()) : QString());
  editField_->setReadOnly(!(edit_ && single));
  editField_->setEnabled(edit_ && single);
  if (edit_ && single) editField_->selectAll();
}

QPoint FileView::imageOrigin() const {
  // A 100 by 50 image scales to 64 by 32 and so starts at (4, 20) in a 72 by 72 view.
  const QSize size = image_.isNull() ? QSize() : image_.size().scaled(kSide, kSide, Qt::KeepAspectRatio);
  return {(width() - size.width()) / 2, (height() - size.height()) / 2};
}

void FileView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), palette().window());
  if (image_.isNull()) return;
  const QSize size = image_.size().scaled(kSide, kSide, Qt::KeepAspectRatio);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.drawImage(QRect(imageOrigin(), size.boundedTo(image_.size().expandedTo(size))), image_);
}

std::shared_ptr<ObjMgrEntry> FileView::absoluteRoot() const {
  return entries_.empty() ? nullptr : entries_.front()->absoluteRoot();
}

QMimeData* FileView::dragData() const {
  return new EntryMimeData(const_cast<FileView*>(this), owner_, entries_, types());
}

void FileView::mousePressEvent(QMouseEvent* event) {
  // Posted ahead of the tests below, so a press with another button or without entries is
  // announced too.
  NotificationCenter::defaultCenter().postNotificationName("ActionSelected", nullptr);
  if (event->button() != Qt::LeftButton || !edit_ || entries_.empty()) return;
  if (!waitForMouseDrag(this, *event)) return;
  auto* drag = new QDrag(this);
  drag->setMimeData(dragData());
  const QSize size = image_.size().scaled(kSide, kSide, Qt::KeepAspectRatio);
  drag->setPixmap(QPixmap::fromImage(image_.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
  // The press point measured from the drawn icon's corner keeps the dragged picture under the
  // pointer where it was grabbed.
  drag->setHotSpot(event->position().toPoint() - imageOrigin());
  drag->exec(Qt::CopyAction | Qt::LinkAction | Qt::MoveAction, Qt::CopyAction);
}

void FileView::mouseDoubleClickEvent(QMouseEvent*) {
  NotificationCenter::defaultCenter().postNotificationName("ActionSelected", nullptr);
  if (owner_) owner_->pressed2();
}
