/*
 * Turns cell numbers and texts into changes of the view's selection model. Each selection ends in
 * addSelectionAtIndex, which maps the number to a model index; the search by text scans the
 * numbers upward and hands over the first match, and setSelectedCells repeats that search for each
 * text after clearing.
 */
#include "kit/MatrixSelection.h"

#include <QAbstractItemView>
#include <QItemSelectionModel>

namespace {

QModelIndex cellAt(const QAbstractItemView* matrix, int index) {
  const QAbstractItemModel* model = matrix->model();
  if (!model || index < 0) return {};
  const QModelIndex root = matrix->rootIndex();
  const int columns = model->columnCount(root);
  // Guards the division below. With 3 columns, index 7 becomes row 2, column 1.
  if (columns < 1) return {};
  return model->index(index / columns, index % columns, root);
}

int cellCount(const QAbstractItemView* matrix) {
  const QAbstractItemModel* model = matrix->model();
  if (!model) return 0;
  return model->rowCount(matrix->rootIndex()) * model->columnCount(matrix->rootIndex());
}

}  // namespace

void addSelectionAtIndex(QAbstractItemView* matrix, int index) {
  if (!matrix || !matrix->selectionModel()) return;
  const QModelIndex cell = cellAt(matrix, index);
  if (!cell.isValid()) return;
  // The anchor moves to the cell, as a selection from it to itself does.
  matrix->selectionModel()->setCurrentIndex(cell, QItemSelectionModel::Select);
}

void addSelectionOfName(QAbstractItemView* matrix, const std::string& name) {
  if (!matrix || !matrix->model()) return;
  const QString text = QString::fromStdString(name);
  const int n = cellCount(matrix);
  for (int i = 0; i < n; ++i)
    if (cellAt(matrix, i).data(Qt::DisplayRole).toString() == text) {
      addSelectionAtIndex(matrix, i);
      return;
    }
}

void setSelectedCells(QAbstractItemView* matrix, const QModelIndexList& cells) {
  if (!matrix || !matrix->selectionModel()) return;
  // Drops the selected cells but leaves the current index where it is.
  matrix->selectionModel()->clearSelection();
  // Texts first: the given cells may be this matrix's own, and selecting changes nothing they say.
  QStringList names;
  for (const QModelIndex& cell : cells) names << cell.data(Qt::DisplayRole).toString();
  // Two given cells with equal text both resolve to the first match, so only one cell gets
  // selected.
  for (const QString& name : names) addSelectionOfName(matrix, name.toStdString());
}
