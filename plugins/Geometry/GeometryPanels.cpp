/*
 * Builds the controls the panels have in common and moves the bounds type between them and the
 * engine data. The button ids in the group are the bounds-type tags themselves, so showing and
 * storing need no mapping between cell and type. Only data that is an ActionData carries a bounds
 * type.
 */
#include "GeometryPanels.h"

#include "engine/core/ActionData.h"
#include "platform/NumberText.h"

#include <QBoxLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

namespace geometry {

QButtonGroup* addBoundsMatrix(QWidget* owner, QBoxLayout* layout, const QString& objectName) {
  auto* box = new QGroupBox(QStringLiteral("Bounds"), owner);
  auto* row = new QHBoxLayout(box);
  auto* group = new QButtonGroup(box);
  group->setObjectName(objectName);
  // The tag is the button's id, part of its object name ("bounds0" to "bounds2") and the source of
  // its title, so the three stay in step.
  for (int tag = 0; tag < 3; ++tag) {
    auto* cell = new QRadioButton(QString::fromStdString(ActionData::boundsTypeNameForTag(tag)), box);
    cell->setObjectName(QStringLiteral("%1%2").arg(objectName).arg(tag));
    group->addButton(cell, tag);
    row->addWidget(cell);
  }
  row->addStretch(1);
  layout->addWidget(box);
  return group;
}

QLineEdit* addField(QWidget* owner, QGridLayout* grid, int row, const QString& label, const QString& objectName,
                    const QString& unit) {
  auto* text = new QLabel(label, owner);
  auto* field = new QLineEdit(owner);
  field->setObjectName(objectName);
  field->setAlignment(Qt::AlignRight);
  field->setMinimumWidth(80);
  text->setBuddy(field);
  grid->addWidget(text, row, 0, Qt::AlignRight);
  grid->addWidget(field, row, 1);
  if (!unit.isEmpty()) grid->addWidget(new QLabel(unit, owner), row, 2);
  return field;
}

void showBounds(QButtonGroup* bounds, const EngineData& data) {
  if (!bounds) return;
  const auto* action = dynamic_cast<const ActionData*>(&data);
  // Data of another class shows as tag 2. A tag without a cell leaves the selection alone.
  const int tag = action ? action->boundsTypeTag() : 2;
  if (QAbstractButton* cell = bounds->button(tag)) cell->setChecked(true);
}

void storeBounds(const QButtonGroup* bounds, EngineData& data) {
  auto* action = dynamic_cast<ActionData*>(&data);
  // checkedId is -1 while no cell is selected; the data then keeps the bounds type it has.
  if (!bounds || !action || bounds->checkedId() < 0) return;
  action->setBoundsType(ActionData::boundsTypeNameForTag(bounds->checkedId()));
}

QString fixed(double value, int decimals) { return QString::asprintf("%.*f", decimals, value); }

double fieldValue(const QLineEdit* field) {
  return field ? NumberText::doubleValue(field->text().toStdString()) : 0.0;
}

}  // namespace geometry
