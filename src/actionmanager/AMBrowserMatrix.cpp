#include "actionmanager/AMBrowserMatrix.h"

AMBrowserMatrix::AMBrowserMatrix(QWidget* parent) : QListView(parent) {
  setFocusPolicy(Qt::NoFocus);
  setSelectionMode(QAbstractItemView::SingleSelection);
}
