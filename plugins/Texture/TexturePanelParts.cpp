/*
 * Builds titled rows for a grid layout and moves a radio choice in and out as a number. addMatrix
 * gives each button its place in the cell list as id, which selectTag and selectedTag use later,
 * so reordering the list changes the stored meaning.
 */
#include "TexturePanelParts.h"

#include <QGridLayout>
#include <QLabel>
#include <QRadioButton>
#include <QWidget>

QButtonGroup* addMatrix(QWidget* parent, QGridLayout* grid, int row, const QString& title,
                        const std::vector<QString>& cells, const QString& name, int columns, bool bottomUp) {
  auto* label = new QLabel(title, parent);
  auto* box = new QWidget(parent);
  auto* cellGrid = new QGridLayout(box);
  cellGrid->setContentsMargins(0, 0, 0, 0);
  auto* matrix = new QButtonGroup(box);
  matrix->setObjectName(name);
  const int perRow = columns > 0 ? columns : int(cells.size());
  const int rows = (int(cells.size()) + perRow - 1) / perRow;
  for (int tag = 0; tag < int(cells.size()); ++tag) {
    auto* cell = new QRadioButton(cells[size_t(tag)], box);
    cell->setObjectName(name + QString::number(tag));
    matrix->addButton(cell, tag);
    // Nine cells in threes make 3 rows: with bottomUp tag 0 goes to row 2 and tag 8 to row 0,
    // still left to right.
    cellGrid->addWidget(cell, bottomUp ? rows - 1 - tag / perRow : tag / perRow, tag % perRow);
  }
  grid->addWidget(label, row, 0, Qt::AlignRight | Qt::AlignTop);
  grid->addWidget(box, row, 1, 1, 3);
  return matrix;
}

QLineEdit* addField(QWidget* parent, QGridLayout* grid, int row, int column, const QString& title, const QString& name) {
  auto* label = new QLabel(title, parent);
  auto* field = new QLineEdit(parent);
  field->setObjectName(name);
  field->setAlignment(Qt::AlignRight);
  field->setMinimumWidth(80);
  label->setBuddy(field);
  grid->addWidget(label, row, column, Qt::AlignRight);
  grid->addWidget(field, row, column + 1);
  return field;
}

void selectTag(QButtonGroup* matrix, int tag) {
  if (!matrix) return;
  // An unknown tag leaves the earlier choice standing.
  if (QAbstractButton* cell = matrix->button(tag)) cell->setChecked(true);
}

int selectedTag(const QButtonGroup* matrix, int fallback) {
  // checkedId is -1 with no button checked, so a null matrix takes the same path.
  const int tag = matrix ? matrix->checkedId() : -1;
  return tag < 0 ? fallback : tag;
}
