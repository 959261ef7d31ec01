#pragma once
// Draws one row of the undo list: the step's title on the left and, when
// the row has one, its memory size on the right.
#include <QStyledItemDelegate>

class UndoCell : public QStyledItemDelegate {
 public:
  // Item data roles of a row.
  static constexpr int kSizeRole = Qt::UserRole + 1;  // int bytes; -1 for none
  static constexpr int kTagRole = Qt::UserRole + 2;   // the undo level of the row

  using QStyledItemDelegate::QStyledItemDelegate;
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};
