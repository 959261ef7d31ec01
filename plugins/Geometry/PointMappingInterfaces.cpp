/*
 * Gives the two point-mapping panels their defaults and windows, and the four-point panel its
 * squaring of the destination. Both windows come from one builder around the panel's point matrix;
 * only the four-point one adds a button below it. In the matrix, row 2k + 1 holds the destination
 * of point k, with U in column 0 and V in column 1.
 */
#include "FourPointMappingInterface.h"
#include "GeometryPanels.h"
#include "GeometryParameters.h"
#include "ThreePointMappingInterface.h"
#include "platform/ClassRegistry.h"

#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <utility>

OV_REGISTER_CLASS(ThreePointMappingInterface, Interface)
OV_REGISTER_CLASS(FourPointMappingInterface, Interface)

void ThreePointMappingInterface::modifyDataToReflectDefaults(EngineData& data) const {
  Interface::modifyDataToReflectDefaults(data);
  geometry::threepoint::parameters().writeDefaults(data);
}

void FourPointMappingInterface::modifyDataToReflectDefaults(EngineData& data) const {
  Interface::modifyDataToReflectDefaults(data);
  geometry::fourpoint::parameters().writeDefaults(data);
}

// Works on the fields' text alone: all eight numbers are read, adjusted and written back with
// three decimals. U and V are treated separately, each with its own ordering of the points.
void FourPointMappingInterface::forceDestinationRectangular() {
  double value[2][4];
  for (int k = 0; k < 4; ++k)
    for (int c = 0; c < 2; ++c) {
      QLineEdit* field = coordinateMatrix.cell(2 * k + 1, c);
      // A missing field ends the call before anything is written, so the points are never half
      // changed.
      if (!field) return;
      value[c][k] = geometry::fieldValue(field);
    }
  for (int c = 0; c < 2; ++c) {
    // Point numbers are sorted by coordinate and the values stay in place, so each mean goes back
    // to the right points. U of 0, 98, 2, 104 gives the order 0, 2, 1, 3 and the means 1 and 101,
    // so U becomes 1, 101, 1, 101.
    int order[4] = {0, 1, 2, 3};
    for (int i = 0; i < 3; ++i)
      for (int j = i + 1; j < 4; ++j)
        if (value[c][order[i]] > value[c][order[j]]) std::swap(order[i], order[j]);
    const double low = (value[c][order[0]] + value[c][order[1]]) / 2;
    const double high = (value[c][order[2]] + value[c][order[3]]) / 2;
    value[c][order[0]] = value[c][order[1]] = low;
    value[c][order[2]] = value[c][order[3]] = high;
  }
  for (int k = 0; k < 4; ++k)
    for (int c = 0; c < 2; ++c) coordinateMatrix.cell(2 * k + 1, c)->setText(geometry::fixed(value[c][k], 3));
}

namespace {

// Hands back the inspector's column as well, so the caller can add controls below the matrix. The
// matrix is built before its first cell is asked for as the first responder.
QWidget* buildPointWindow(Interface& panel, PointMatrix& matrix, const QString& title, QVBoxLayout** column) {
  auto* window = new QWidget;
  window->setWindowTitle(title);
  auto* inspector = new QWidget(window);
  *column = new QVBoxLayout(inspector);
  (*column)->addWidget(matrix.build(inspector));
  auto* layout = new QVBoxLayout(window);
  layout->addWidget(inspector);
  panel.setInspectorView(inspector);
  panel.setInitialFirstResponder(matrix.cell(0, 0));
  return window;
}

QWidget* buildThreePointNib(Interface& owner) {
  auto& panel = static_cast<ThreePointMappingInterface&>(owner);
  QVBoxLayout* column = nullptr;
  QWidget* window = buildPointWindow(panel, panel.coordinateMatrix, QStringLiteral("Three-Point Mapping"), &column);
  column->addStretch(1);
  return window;
}

QWidget* buildFourPointNib(Interface& owner) {
  auto& panel = static_cast<FourPointMappingInterface&>(owner);
  QVBoxLayout* column = nullptr;
  QWidget* window = buildPointWindow(panel, panel.coordinateMatrix, QStringLiteral("Four-Point Mapping"), &column);
  // The inspector view is the button's parent, so buildPointWindow, which sets it, has to run
  // first.
  auto* button = new QPushButton(QStringLiteral("Rectangular Destination"), panel.inspectorView());
  button->setObjectName(QStringLiteral("forceDestinationRectangular"));
  // The handler refers to the panel, so the connection is kept for the panel's destructor to cut.
  panel.rectangular = QObject::connect(button, &QPushButton::clicked, button, [&panel] { panel.forceDestinationRectangular(); });
  column->addWidget(button, 0, Qt::AlignRight);
  column->addStretch(1);
  return window;
}

}  // namespace

OV_REGISTER_NIB("ThreePointMapping.nib", buildThreePointNib)
OV_REGISTER_NIB("FourPointMapping.nib", buildFourPointNib)
