/*
 * Applies the focus and selection settings at construction and changes nothing else.
 */
#include "kit/BrowserColumn.h"

BrowserColumn::BrowserColumn(QWidget* parent) : QListView(parent) {
  setFocusPolicy(Qt::NoFocus);
  setSelectionMode(QAbstractItemView::SingleSelection);
}
