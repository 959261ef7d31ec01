#include "actionmanager/InspectorPanel.h"

#include <QCloseEvent>

#include "actionmanager/EngineInspector.h"

namespace {
bool resizableFlag = false;
}

InspectorPanel::InspectorPanel(EngineInspector* owner) : owner_(owner), resizable_(resizableFlag) {}

void InspectorPanel::instantiateResizable(bool resizable) { resizableFlag = resizable; }

void InspectorPanel::setMinContentSize(const QSize& size) { setMinimumSize(size); }

QSize InspectorPanel::minContentSize() const { return minimumSize(); }

void InspectorPanel::closeEvent(QCloseEvent* event) {
  FloatSwitchPanel::closeEvent(event);
  // The close box closes the inspector: it goes back to the idle pool.
  if (owner_ && owner_->entry()) owner_->abort();
}
