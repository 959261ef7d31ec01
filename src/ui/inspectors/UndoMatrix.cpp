/*
 * Keeps the rows of the undo list and translates between row numbers and tags. renewRows sets the
 * number of rows first, then setRow fills each one, and selectTag comes last because it searches
 * the tags just written.
 */
#include "ui/inspectors/UndoMatrix.h"

#include "ui/inspectors/UndoCell.h"

UndoMatrix::UndoMatrix(QWidget* parent) : QListWidget(parent) {
  setItemDelegate(new UndoCell(this));
  setSelectionMode(QAbstractItemView::SingleSelection);
  // The view may measure one row for all of them, which holds because UndoCell's height does not
  // depend on the row's content.
  setUniformItemSizes(true);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setFocusPolicy(Qt::NoFocus);
}

// Rows that stay keep their old text and data until setRow overwrites them. takeItem hands over
// ownership, hence the delete.
void UndoMatrix::renewRows(int count) {
  while (this->count() > count) delete takeItem(this->count() - 1);
  while (this->count() < count) addItem(new QListWidgetItem);
}

void UndoMatrix::setRow(int row, const QString& title, int size, int tag) {
  QListWidgetItem* cell = item(row);
  if (!cell) return;
  cell->setText(title);
  cell->setData(UndoCell::kSizeRole, size);
  cell->setData(UndoCell::kTagRole, tag);
}

int UndoMatrix::tagOfRow(int row) const {
  const QListWidgetItem* cell = item(row);
  return cell ? cell->data(UndoCell::kTagRole).toInt() : -1;
}

int UndoMatrix::sizeOfRow(int row) const {
  const QListWidgetItem* cell = item(row);
  return cell ? cell->data(UndoCell::kSizeRole).toInt() : -1;
}

void UndoMatrix::selectTag(int tag) {
  clearSelection();
  for (int row = 0; row < count(); ++row)
    if (tagOfRow(row) == tag) {
      setCurrentRow(row);
      item(row)->setSelected(true);
      return;
    }
  setCurrentItem(nullptr);
}

int UndoMatrix::selectedTag() const {
  const QList<QListWidgetItem*> selection = selectedItems();
  return selection.isEmpty() ? -1 : selection.front()->data(UndoCell::kTagRole).toInt();
}
