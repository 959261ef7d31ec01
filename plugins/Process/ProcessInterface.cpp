/*
 * Carries the step graph between the action's data and the editor view, and builds the widgets
 * around that view. Loading pushes the mapping, the final step and the grid size into mixerView;
 * saving reads them back from it and adds the list of useful steps. The view therefore holds the
 * graph being edited, while the panel keeps only the pointers that the nib builder sets. The
 * resize buttons act on the view, so a new size reaches the data through
 * modifyDataToReflectSettings.
 */
#include "ProcessInterface.h"

#include "ActionData+Process.h"
#include "ProcessActionView.h"
#include "ProcessParameters.h"
#include "engine/core/EngineData.h"
#include "platform/ClassRegistry.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

OV_REGISTER_CLASS(ProcessInterface, Interface)

using namespace process;

void ProcessInterface::modifyDataToReflectDefaults(EngineData& data) const {
  Interface::modifyDataToReflectDefaults(data);
  writeDefaults(data);
}

void ProcessInterface::updateToReflectEngineData(const EngineData& data) {
  Interface::updateToReflectEngineData(data);
  // Null until the nib has been built, and again once the view is destroyed, because a QPointer
  // clears itself.
  if (!mixerView) return;
  mixerView->setActions(data.objectForKey(mappingKey));
  mixerView->setFinalActionDataIndex(data.intForKey(finalActionKey));
  mixerView->setNumRows(data.intForKey(numRowsKey), data.intForKey(numColumnsKey));
  mixerView->update();
}

void ProcessInterface::modifyDataToReflectSettings(EngineData& data) {
  Interface::modifyDataToReflectSettings(data);
  if (!mixerView) return;
  data.setObject(mixerView->actions(), mappingKey);
  setFinalActionDataIndex(data, mixerView->finalActionDataIndex());
  // Starts as an array rather than nil, so a graph with no useful steps still stores an empty
  // list.
  PlistValue useful(PlistValue::Array{});
  for (const std::string& tag : mixerView->usefulActionNumbers()) useful.addObject(tag);
  data.setObject(useful, usefulActionsKey);
  int rows = 0, columns = 0;
  mixerView->getNumRows(&rows, &columns, nullptr);
  data.setInt(columns, numColumnsKey);
  data.setInt(rows, numRowsKey);
}

void ProcessInterface::resize(int direction, int amount) {
  if (mixerView) mixerView->resizeBy(amount, direction);
}

namespace {

// A matrix of two buttons, "+" (tag 1) and "−" (tag -1), whose own tag is
// the direction of the resize.
void addResizeMatrix(ProcessInterface& panel, QWidget* parent, QBoxLayout* layout, int direction, const QString& what) {
  for (int tag : {1, -1}) {
    auto* button = new QToolButton(parent);
    button->setObjectName(QStringLiteral("resize%1%2").arg(direction).arg(tag > 0 ? "Add" : "Remove"));
    button->setProperty("tag", tag);
    button->setText(tag > 0 ? QStringLiteral("+") : QString::fromUtf8("\u2212"));
    button->setToolTip((tag > 0 ? QStringLiteral("Add ") : QStringLiteral("Remove ")) + what);
    button->setFixedSize(22, 22);
    // With parent as the context, the connection ends when that widget is destroyed. The lambda
    // keeps a reference to the panel, so the panel must live as long as the buttons can be
    // clicked.
    QObject::connect(button, &QToolButton::clicked, parent, [&panel, direction, tag] { panel.resize(direction, tag); });
    layout->addWidget(button);
  }
}

QWidget* buildProcessNib(Interface& owner) {
  // The cast is unchecked: this builder may be used only with a ProcessInterface as owner.
  auto& panel = static_cast<ProcessInterface&>(owner);
  auto* window = new QWidget;
  window->setWindowTitle(QStringLiteral("Process"));
  auto* inspector = new QWidget(window);
  inspector->setObjectName(QStringLiteral("processInspector"));
  auto* grid = new QGridLayout(inspector);
  grid->setContentsMargins(4, 4, 4, 4);
  grid->setSpacing(4);

  // Room for 5 by 6 cells, the strips above and below the grid, and 10 extra pixels each way.
  const QSize frame(ProcessActionView::kCellWidth * ProcessInterface::kVisibleColumns + 10,
                    ProcessActionView::kCellHeight * ProcessInterface::kVisibleRows +
                        2 * ProcessActionView::kStripHeight + 10);
  auto* view = new ProcessActionView(frame);
  view->setObjectName(QStringLiteral("mixerView"));
  auto* scroll = new QScrollArea(inspector);
  scroll->setObjectName(QStringLiteral("scrollView"));
  // The scroll area takes ownership of the view, which was made without a parent. It does not
  // resize the view to fit, so a larger grid scrolls.
  scroll->setWidget(view);
  scroll->setAlignment(Qt::AlignCenter);
  // The border takes frameWidth() on both sides; adding it twice leaves a viewport of the full
  // frame size.
  scroll->setFixedSize(frame + QSize(2 * scroll->frameWidth(), 2 * scroll->frameWidth()));
  panel.mixerView = view;
  panel.scrollView = scroll;

  // Rows are added at the top (0) or the bottom (2), columns on the right
  // (1) or the left (3).
  auto* top = new QHBoxLayout;
  auto* bottom = new QHBoxLayout;
  auto* left = new QVBoxLayout;
  auto* right = new QVBoxLayout;
  addResizeMatrix(panel, inspector, top, 0, QStringLiteral("a row at the top"));
  addResizeMatrix(panel, inspector, right, 1, QStringLiteral("a column on the right"));
  addResizeMatrix(panel, inspector, bottom, 2, QStringLiteral("a row at the bottom"));
  addResizeMatrix(panel, inspector, left, 3, QStringLiteral("a column on the left"));
  // The scroll view fills the middle of a 3 by 3 layout, and each button pair sits beside the edge
  // it changes.
  grid->addLayout(top, 0, 1, Qt::AlignHCenter);
  grid->addLayout(left, 1, 0, Qt::AlignVCenter);
  grid->addWidget(scroll, 1, 1);
  grid->addLayout(right, 1, 2, Qt::AlignVCenter);
  grid->addLayout(bottom, 2, 1, Qt::AlignHCenter);

  auto* layout = new QVBoxLayout(window);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(inspector);
  panel.setInspectorView(inspector);
  panel.setInitialFirstResponder(view);
  return window;
}

}  // namespace

OV_REGISTER_NIB("Process.nib", buildProcessNib)
