/*
 * Sets the column widths of the panel's list views and enlarges the panel if needed.
 */
#include "app/io/FilePanelColumns.h"

#include <QFileDialog>
#include <QHeaderView>
#include <QTreeView>

void showFilePanelColumnsWhole(QFileDialog& panel) {
  for (QTreeView* view : panel.findChildren<QTreeView*>()) {
    QHeaderView* header = view->header();
    header->setStretchLastSection(false);
    header->setSectionResizeMode(QHeaderView::ResizeToContents);
    // Must follow the call for all columns, which would reset the name column.
    header->setSectionResizeMode(0, QHeaderView::Stretch);
    header->setMinimumSectionSize(60);
  }
  panel.resize(panel.size().expandedTo(QSize(780, 480)));
}
