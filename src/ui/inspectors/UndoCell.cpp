/*
 * Paints and measures the rows of a list from their item data. Both jobs go through rowFont, so
 * the height asked for in sizeHint fits the text that paint draws.
 */
#include "ui/inspectors/UndoCell.h"

#include <QPainter>

#include "kit/HVTools.h"

namespace {
QFont rowFont(const QFont& base) {
  QFont font = base;
  font.setPointSize(12);
  return font;
}
}  // namespace

void UndoCell::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
  const bool on = option.state & QStyle::State_Selected;
  const QPalette& palette = option.palette;
  painter->save();
  painter->fillRect(option.rect, on ? palette.highlight() : palette.base());
  painter->setPen(on ? palette.highlightedText().color() : palette.text().color());
  painter->setFont(rowFont(option.font));
  // Title and size share this rectangle, inset 4 pixels on each side, so a long title can run
  // under the size.
  const QRect text = option.rect.adjusted(4, 0, -4, 0);
  painter->drawText(text, Qt::AlignLeft | Qt::AlignVCenter, index.data(Qt::DisplayRole).toString());
  const int size = index.data(kSizeRole).toInt();
  // Zero still prints a size; only a negative value such as -1 leaves the right side empty.
  if (size >= 0)
    painter->drawText(text, Qt::AlignRight | Qt::AlignVCenter,
                      QString::fromStdString(formattedBytesSize(static_cast<uint32_t>(size))));
  painter->restore();
}

QSize UndoCell::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
  return QSize(option.rect.width(), QFontMetrics(rowFont(option.font)).height() + 4);
}
