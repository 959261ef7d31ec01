/*
 * Builds a labelled colour well as a row in the inspector's box layout; the inspector is the
 * parent of both widgets and so deletes them.
 */
#include "ColorWellRow.h"

#include <QBoxLayout>
#include <QHBoxLayout>
#include <QLabel>

#include <algorithm>

#include "ui/widgets/HVColorWell.h"

namespace basicpanels {

HVColorWell* addColorWell(QWidget* inspector, const QString& label, const QString& name) {
  auto* column = inspector ? qobject_cast<QBoxLayout*>(inspector->layout()) : nullptr;
  if (!column) return nullptr;
  auto* row = new QHBoxLayout;
  auto* text = new QLabel(label, inspector);
  text->setMinimumWidth(120);
  auto* well = new HVColorWell(inspector);
  well->setObjectName(name);
  well->setFixedSize(60, 24);
  text->setBuddy(well);
  row->addWidget(text);
  row->addWidget(well);
  row->addStretch(1);
  // With four rows and the stretch, count is 5 and the new row takes index 4, pushing the stretch
  // to 5. Successive calls therefore stack in call order.
  column->insertLayout(std::max(0, column->count() - 1), row);
  return well;
}

}  // namespace basicpanels
