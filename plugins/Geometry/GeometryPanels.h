#pragma once
// Pieces the Geometry panels' nibs share: the bounds matrix (radio cells
// tagged with the bounds-type tags), a labelled number field and the
// reading and showing of the bounds type.
#include <QButtonGroup>
#include <QString>

class EngineData;
class QBoxLayout;
class QGridLayout;
class QLineEdit;
class QWidget;

namespace geometry {

// A box of three radio cells "Document" (0), "Layer" (1), "Marquee" (2).
QButtonGroup* addBoundsMatrix(QWidget* owner, QBoxLayout* layout, const QString& objectName = "bounds");
// A right-aligned field with its label in the grid's row.
QLineEdit* addField(QWidget* owner, QGridLayout* grid, int row, const QString& label, const QString& objectName,
                    const QString& unit = QString());

// The data's bounds type selected in the matrix, and the selected cell's
// name stored into the data.
void showBounds(QButtonGroup* bounds, const EngineData& data);
void storeBounds(const QButtonGroup* bounds, EngineData& data);

// "%.2f" and "%.3f" of a value, as the panels show centres and points.
QString fixed(double value, int decimals);
// The field's text as a number; 0 for text that is none.
double fieldValue(const QLineEdit* field);

}  // namespace geometry
