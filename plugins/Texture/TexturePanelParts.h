#pragma once
// Pieces the texture panels' nibs are built from, and reading and setting
// radio matrices whose button ids are the cells' tags.
#include <QButtonGroup>
#include <QLineEdit>
#include <QString>

#include <vector>

class QGridLayout;
class QWidget;

// A titled matrix of tagged radio cells in a row of the grid, `columns`
// cells a row (all in one without); bottomUp puts tag 0 in the lowest row.
QButtonGroup* addMatrix(QWidget* parent, QGridLayout* grid, int row, const QString& title,
                        const std::vector<QString>& cells, const QString& name, int columns = 0,
                        bool bottomUp = false);
// A titled number field at a row and column of the grid.
QLineEdit* addField(QWidget* parent, QGridLayout* grid, int row, int column, const QString& title, const QString& name);

void selectTag(QButtonGroup* matrix, int tag);
// The selected cell's tag, the fallback when none is selected.
int selectedTag(const QButtonGroup* matrix, int fallback = 0);
