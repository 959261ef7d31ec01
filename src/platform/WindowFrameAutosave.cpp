/*
 * Ties a window's geometry to a user-defaults entry through a helper object that is the window's
 * child and event filter. Giving a name registers the window in a shared map, attaches the helper
 * and applies any stored frame; later move, resize and hide events store the frame again. Saving
 * only changes the defaults in memory, so reaching the disk takes a separate synchronize().
 */
#include "platform/WindowFrameAutosave.h"

#include <QEvent>
#include <QObject>
#include <QPointer>
#include <QWidget>

#include <cstdio>
#include <map>

#include "platform/UserDefaults.h"

namespace {

// Saves a named window's frame as it changes; one per window with a name.
class FrameKeeper : public QObject {
 public:
  FrameKeeper(QWidget* window, std::string name) : QObject(window), window_(window), name_(std::move(name)) {
    window->installEventFilter(this);
  }
  const std::string& name() const { return name_; }
  void save() const {
    UserDefaults::standardUserDefaults().setString(stringWithSavedFrame(window_), frameAutosaveKey(name_));
  }
  void restore() const {
    const auto text = UserDefaults::standardUserDefaults().stringForKey(frameAutosaveKey(name_));
    if (text) setFrameFromString(window_, *text);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == window_ && (event->type() == QEvent::Move || event->type() == QEvent::Resize ||
                               event->type() == QEvent::Hide))
      save();
    // The event is only observed; returning true would keep it from the window.
    return false;
  }

 private:
  QWidget* window_;  // the parent: it owns this keeper
  std::string name_;
};

// A QPointer turns null when its widget is destroyed, so a dead window's entry no longer blocks
// the name.
std::map<std::string, QPointer<QWidget>>& windowsByName() {
  static std::map<std::string, QPointer<QWidget>> names;
  return names;
}

// Not findChild: without its own meta-object a keeper would match any child.
FrameKeeper* keeperOf(const QWidget* window) {
  for (QObject* child : window->children())
    if (auto* keeper = dynamic_cast<FrameKeeper*>(child)) return keeper;
  return nullptr;
}

}  // namespace

std::string frameAutosaveKey(const std::string& name) { return "NSWindow Frame " + name; }

std::string stringWithSavedFrame(const QWidget* window) {
  // geometry() and setGeometry() both leave out the window decorations, so saving and restoring
  // does not shift the window.
  const QRect r = window->geometry();
  // Four 32-bit numbers of at most 11 characters, three spaces and the terminator need 48 bytes.
  char text[80];
  std::snprintf(text, sizeof text, "%d %d %d %d", r.x(), r.y(), r.width(), r.height());
  return text;
}

bool setFrameFromString(QWidget* window, const std::string& frame) {
  int x, y, w, h;
  // Sizes from 1 to 99999 pass: "10 20 300 200" is applied, "10 20 0 200" is refused before the
  // window is touched.
  if (std::sscanf(frame.c_str(), "%d %d %d %d", &x, &y, &w, &h) != 4 || w <= 0 || h <= 0 || w >= 100000 ||
      h >= 100000)
    return false;
  window->setGeometry(x, y, w, h);
  return true;
}

std::string frameAutosaveName(const QWidget* window) {
  const FrameKeeper* keeper = window ? keeperOf(window) : nullptr;
  return keeper ? keeper->name() : std::string();
}

bool setFrameAutosaveName(QWidget* window, const std::string& name) {
  if (!window) return false;
  auto& names = windowsByName();
  if (!name.empty()) {
    auto it = names.find(name);
    if (it != names.end() && it->second && it->second != window) return false;
  }
  if (FrameKeeper* old = keeperOf(window)) {
    auto it = names.find(old->name());
    // Done before the delete, while the old name can still be read from the keeper.
    if (it != names.end() && it->second == window) names.erase(it);
    delete old;
  }
  if (name.empty()) return true;
  names[name] = window;
  auto* keeper = new FrameKeeper(window, name);
  keeper->restore();
  return true;
}
