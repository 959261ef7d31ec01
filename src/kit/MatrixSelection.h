#pragma once
// Adding to the selection of a cell matrix (an item view: its cells are the
// model's items under the root, numbered row by row) by index or by text.
#include <QModelIndexList>

#include <string>

class QAbstractItemView;

// Adds the cell at the index to the selection and makes it current; nothing
// for an index outside the matrix.
void addSelectionAtIndex(QAbstractItemView* matrix, int index);
// Adds the first cell, in cell order, whose text equals the string; nothing
// when none does.
void addSelectionOfName(QAbstractItemView* matrix, const std::string& name);
// Clears the selection, then adds each given cell's text in order: cells
// are matched by their text, so they may belong to another matrix.
void setSelectedCells(QAbstractItemView* matrix, const QModelIndexList& cells);
