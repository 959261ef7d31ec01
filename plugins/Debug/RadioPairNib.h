#pragma once
// The window of a Debug panel that is one choice of two: radio cells
// tagged 0 and 1, in a group the panel keeps.
#include <QButtonGroup>
#include <QPointer>
#include <QRadioButton>
#include <QString>
#include <QVBoxLayout>
#include <QWidget>

#include "engine/modules/Interface.h"

struct RadioCell {
  const char* title;
  const char* objectName;
};

inline QWidget* buildRadioPairNib(Interface& panel, const char* windowTitle, QPointer<QButtonGroup>& group,
                                  const RadioCell (&cells)[2]) {
  auto* window = new QWidget;
  window->setWindowTitle(QString::fromUtf8(windowTitle));
  auto* inspector = new QWidget(window);
  auto* column = new QVBoxLayout(inspector);
  group = new QButtonGroup(inspector);
  for (int tag = 0; tag < 2; ++tag) {
    auto* cell = new QRadioButton(QString::fromUtf8(cells[tag].title), inspector);
    cell->setObjectName(QString::fromUtf8(cells[tag].objectName));
    group->addButton(cell, tag);
    column->addWidget(cell);
  }
  auto* layout = new QVBoxLayout(window);
  layout->addWidget(inspector);
  panel.setInspectorView(inspector);
  return window;
}
