/*
 * Toggles a tool window's stay-on-top flag from an application-wide event filter and ties that
 * flag to the window's frame autosave name. The window flag itself is the only copy of the state
 * here: the filter flips it and writes it to the defaults, and naming the panel reads it back.
 * While the name is empty a toggle still works, but nothing is stored.
 */
#include "ui/widgets/FloatSwitchPanel.h"

#include <QApplication>
#include <QMouseEvent>

#include "kit/FrameSaving.h"
#include "platform/UserDefaults.h"
#include "platform/WindowFrameAutosave.h"

FloatSwitchPanel::FloatSwitchPanel(QWidget* parent) : QWidget(parent, Qt::Tool) {
  // Right clicks on any child reach the panel through the filter.
  qApp->installEventFilter(this);
}

FloatSwitchPanel::~FloatSwitchPanel() { unsetFrameAutosave(this); }

bool FloatSwitchPanel::isFloatingPanel() const { return windowFlags().testFlag(Qt::WindowStaysOnTopHint); }

void FloatSwitchPanel::setFloatingPanel(bool floating) {
  if (floating == isFloatingPanel()) return;
  const bool visible = isVisible();
  setWindowFlag(Qt::WindowStaysOnTopHint, floating);
  if (visible) show();  // changing flags hides a window
}

bool FloatSwitchPanel::setFrameAutosaveName(const std::string& name) {
  setFloatingPanel(UserDefaults::standardUserDefaults().boolForKey(name));
  return ::setFrameAutosaveName(this, name);
}

bool FloatSwitchPanel::setFrameAutosaveNameRoot(const std::string& root) {
  // The root goes in first because the defaults key is the name the autosave reports afterwards; a
  // refused root leaves the floating state untouched.
  if (!::setFrameAutosaveNameRoot(this, root)) return false;
  setFloatingPanel(UserDefaults::standardUserDefaults().boolForKey(frameAutosaveName(this)));
  return true;
}

void FloatSwitchPanel::saveLocation() const {
  const std::string name = frameAutosaveName(this);
  if (!name.empty()) UserDefaults::standardUserDefaults().setBool(isFloatingPanel(), name);
}

bool FloatSwitchPanel::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseButtonPress && watched->isWidgetType()) {
    auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() == Qt::RightButton && static_cast<QWidget*>(watched)->window() == this) {
      const bool wasFloating = isFloatingPanel();
      setFloatingPanel(!wasFloating);
      saveLocation();
      // No longer floating: it goes behind the other windows.
      if (wasFloating) lower();
      // Swallows the press, so the child under the mouse does not get it.
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}
