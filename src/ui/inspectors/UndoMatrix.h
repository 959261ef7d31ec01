#pragma once
// The undo pane's list: one column of rows drawn by UndoCell, at most one
// selected, none allowed. A click acts even when it activates the panel.
#include <QListWidget>

#include <string>

class UndoMatrix : public QListWidget {
 public:
  explicit UndoMatrix(QWidget* parent = nullptr);

  void renewRows(int count);
  void setRow(int row, const QString& title, int size, int tag);
  int tagOfRow(int row) const;
  int sizeOfRow(int row) const;
  // Selects the row with the tag; none when no row has it.
  void selectTag(int tag);
  // -1 without a selection.
  int selectedTag() const;
};
