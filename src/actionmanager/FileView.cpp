#include "actionmanager/FileView.h"

#include <QLineEdit>
#include <QPainter>

FileView::FileView(QWidget* parent) : QWidget(parent) {
  setMinimumSize(kSide + 8, kSide + 8);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void FileView::setIconForEntries(const QImage& image, const ObjMgrEntryList& entries, bool edit) {
  image_ = image;
  entries_ = entries;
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
