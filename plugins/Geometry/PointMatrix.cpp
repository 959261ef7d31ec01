/*
 * Builds the grid of coordinate fields and moves numbers between it, the engine data and clicks in
 * the document. build fills cells_ row by row; show, store and click then find their fields
 * through cell, so the order of that list fixes which coordinate goes where. The ids in the radio
 * group are the row numbers, which lets click use the checked id directly as a row.
 */
#include "PointMatrix.h"

#include "GeometryPanels.h"
#include "GeometryParameters.h"
#include "document/layers/Layer.h"
#include "engine/core/EngineData.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

#include <cmath>

QWidget* PointMatrix::build(QWidget* parent) {
  auto* box = new QWidget(parent);
  auto* grid = new QGridLayout(box);
  grid->setContentsMargins(0, 0, 0, 0);
  selectRadio_ = new QButtonGroup(box);
  selectRadio_->setObjectName(QStringLiteral("selectRadio"));
  grid->addWidget(new QLabel(QStringLiteral("Next click"), box), 0, 0);
  grid->addWidget(new QLabel(QStringLiteral("x"), box), 0, 2, Qt::AlignCenter);
  grid->addWidget(new QLabel(QStringLiteral("y"), box), 0, 3, Qt::AlignCenter);
  // A second build starts a fresh list; otherwise cell would go on returning the fields of the
  // earlier box.
  cells_.clear();
  for (int r = 0; r < rows(); ++r) {
    auto* radio = new QRadioButton(box);
    radio->setObjectName(QStringLiteral("select%1").arg(r));
    selectRadio_->addButton(radio, r);
    const QString name = (r % 2 == 0 ? QStringLiteral("Source %1") : QStringLiteral("Destination %1")).arg(r / 2 + 1);
    grid->addWidget(radio, r + 1, 0, Qt::AlignCenter);
    grid->addWidget(new QLabel(name, box), r + 1, 1);
    for (int c = 0; c < 2; ++c) {
      auto* field = new QLineEdit(box);
      field->setObjectName(QStringLiteral("cell%1_%2").arg(r).arg(c));
      field->setAlignment(Qt::AlignRight);
      field->setMinimumWidth(80);
      grid->addWidget(field, r + 1, 2 + c);
      cells_.push_back(field);
    }
  }
  if (QAbstractButton* first = selectRadio_->button(0)) first->setChecked(true);
  return box;
}

// Two fields a row make the index row * 2 + column, so row 3, column 1 is field 7. A position out
// of range, a grid not yet built and a field Qt has destroyed give nullptr.
QLineEdit* PointMatrix::cell(int row, int column) const {
  const size_t i = size_t(row * 2 + column);
  return row >= 0 && column >= 0 && column < 2 && i < cells_.size() ? cells_[i].data() : nullptr;
}

void PointMatrix::show(const EngineData& data) {
  // Each point covers two rows: k / 2 picks source or destination and k % 2 the column, so U of
  // point 1 (k = 2) lands in row 3, column 0.
  for (int i = 0; i < points_; ++i) {
    const char axes[4] = {'X', 'Y', 'U', 'V'};
    for (int k = 0; k < 4; ++k)
      if (QLineEdit* field = cell(2 * i + k / 2, k % 2))
        field->setText(geometry::fixed(data.doubleForKey(geometry::points::key(axes[k], i)), 3));
  }
}

void PointMatrix::store(EngineData& data) const {
  for (int i = 0; i < points_; ++i) {
    const char axes[4] = {'X', 'Y', 'U', 'V'};
    for (int k = 0; k < 4; ++k)
      if (QLineEdit* field = cell(2 * i + k / 2, k % 2))
        data.setDouble(geometry::fieldValue(field), geometry::points::key(axes[k], i));
  }
}

void PointMatrix::click(NSPoint point, const Layer* layer) {
  if (!layer || !selectRadio_) return;
  const int r = selectRadio_->checkedId();
  if (r < 0 || r >= rows()) return;
  const QPointF p = layer->transform().inverseTransform().transformPoint(QPointF(point.x, point.y));
  // Without a finite position the fields and the selected row stay as they are.
  if (!std::isfinite(p.x()) || !std::isfinite(p.y())) return;
  cell(r, 0)->setText(geometry::fixed(p.x(), 3));
  cell(r, 1)->setText(geometry::fixed(p.y(), 3));
  if (QAbstractButton* next = selectRadio_->button((r + 1) % rows())) next->setChecked(true);
}
