#pragma once
// The compound action's panel for the editor tests: the panel made from
// new "Process" data, its grid editor reached as a widget, the places of
// cells and strips worked out from the layout rules (a grid of 60 × 50
// cells centred in the view, the "Source" strip the top 20 points, the
// "Result" strip the bottom 20), and scripted mouse gestures and drops.
#include "Process/ProcessParameters.h"
#include "actionmanager/ActionReferenceSource.h"
#include "engine/core/ActionData.h"
#include "engine/modules/Interface.h"
#include "engineviews/ViewEvents.h"
#include "support/ModuleTestSupport.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QMimeData>
#include <QMouseEvent>
#include <QTest>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace editortest {

// Action data of a loaded module, titled.
inline std::shared_ptr<ActionData> step(const std::string& root, const std::string& title) {
  auto data = ActionData::engineDataForRootName(root);
  data->setTitle(title);
  return data;
}

// What the action manager puts on a drag of entries: their texts under "ActionType".
inline std::unique_ptr<QMimeData> actionDrag(const std::vector<std::shared_ptr<ActionData>>& steps) {
  std::vector<std::string> texts;
  for (const auto& s : steps) texts.push_back(s->stringForEngineData());
  auto mime = std::make_unique<QMimeData>();
  mime->setData(kActionType, EntryMimeData::encodeArray(texts));
  return mime;
}

struct Editor {
  Editor() {
    testsupport::sharedManagerWithBuiltModules();
    data = ActionData::engineDataForRootName(process::rootName);
    panel = data->interface();
    if (panel && panel->inspectorView()) view = panel->inspectorView()->findChild<QWidget*>("mixerView");
    // Shown, as the inspector shows it: the mouse goes to visible windows only.
    if (view) view->window()->show();
  }
  // The editor of a panel shown elsewhere (gestures only).
  explicit Editor(QWidget* shown) : view(shown) {}
  explicit operator bool() const { return view != nullptr; }

  // The layout, from the view's size.
  int columns() const { return view->width() / 60; }
  int rows() const { return (view->height() - 40) / 50; }
  double gridX() const { return (view->width() - 60.0 * columns()) / 2; }
  double gridY() const { return (view->height() - 50.0 * rows()) / 2; }  // from the bottom
  // A widget position from a point of the view (y upwards).
  QPoint at(double x, double yUp) const { return QPoint(int(x), int(view->height() - yUp)); }
  // A cell's centre, or a point in its upper or lower half.
  QPoint cell(int column, int row, double dy = 0) const {
    return at(gridX() + 60 * column + 30, gridY() + 50 * row + 25 + dy);
  }
  QPoint upper(int column, int row) const { return cell(column, row, 12); }
  QPoint lower(int column, int row) const { return cell(column, row, -12); }
  QPoint source() const { return at(view->width() / 2.0, view->height() - 10); }
  QPoint result() const { return at(view->width() / 2.0, 10); }
  static int tag(int column, int row) { return 1000 * column + row; }

  viewevents::DropAnswer drop(const QMimeData& mime, QPoint where, Qt::DropActions offered = Qt::CopyAction) const {
    const auto entered = viewevents::dragEnter(*view, where, mime, offered);
    if (!entered.accepted) return entered;
    const auto moved = viewevents::dragMove(*view, where, mime, offered);
    if (!moved.accepted) {
      viewevents::dragLeave(*view);
      return moved;
    }
    return viewevents::drop(*view, where, mime, offered);
  }
  bool dropStep(const std::shared_ptr<ActionData>& s, int column, int row) const {
    return drop(*actionDrag({s}), cell(column, row)).accepted;
  }

  // A control-drag from one place to another, through a point between.
  void connect(QPoint from, QPoint to) const {
    QTest::mousePress(view, Qt::LeftButton, Qt::ControlModifier, from);
    QTest::mouseMove(view, (from + to) / 2);
    QTest::mouseMove(view, to);
    QTest::mouseRelease(view, Qt::LeftButton, Qt::ControlModifier, to);
  }
  // A press that the view follows until the mouse has moved (queued first,
  // since the view waits for them inside the press).
  void pressAndDrag(QPoint from, QPoint by) const {
    post(QEvent::MouseMove, from + by, Qt::NoButton, Qt::LeftButton);
    QTest::mousePress(view, Qt::LeftButton, Qt::NoModifier, from);
    QTest::mouseRelease(view, Qt::LeftButton, Qt::NoModifier, from + by);
  }
  void doubleClick(QPoint where) const {
    postRelease(where);
    QTest::mouseDClick(view, Qt::LeftButton, Qt::NoModifier, where);
    QCoreApplication::sendPostedEvents(view);  // a release nobody waited for
  }
  // A press the view follows until the button is up again (the release
  // queued first); a click that does not move.
  void pressUntilReleased(QPoint where) const {
    postRelease(where);
    QTest::mousePress(view, Qt::LeftButton, Qt::NoModifier, where);
    QCoreApplication::sendPostedEvents(view);
  }
  // The release through QTest, which pressed the button and has to know it
  // is up again.
  void postRelease(QPoint where) const {
    QWidget* target = view;
    QMetaObject::invokeMethod(
        target, [=] { QTest::mouseRelease(target, Qt::LeftButton, Qt::NoModifier, where); }, Qt::QueuedConnection);
  }
  // Sent from the event loop and made only then: Qt 6 events of one device
  // share their point, so an event made in advance would lie where the
  // press is made.
  void post(QEvent::Type type, QPoint where, Qt::MouseButton button, Qt::MouseButtons buttons) const {
    QWidget* target = view;
    QMetaObject::invokeMethod(
        target,
        [=] {
          QMouseEvent e(type, QPointF(where), QPointF(target->mapToGlobal(where)), button, buttons, Qt::NoModifier);
          QCoreApplication::sendEvent(target, &e);
        },
        Qt::QueuedConnection);
  }

  // The panel's settings, written into the data.
  const ActionData& settings() const {
    panel->modifyDataToReflectSettings(*data);
    return *data;
  }
  PlistValue mapping() const { return settings().objectForKey(process::mappingKey); }
  // The input dictionaries as maps of tags.
  std::map<int, int> inputs(bool primary) const {
    std::map<int, int> found;
    const PlistValue d = mapping().objectForKey(primary ? process::primaryInputsKey : process::secondaryInputsKey);
    for (const auto& [key, value] : d.asDictionary()) found[std::stoi(key)] = std::stoi(value.asString());
    return found;
  }
  std::vector<int> steps() const {
    std::vector<int> tags;
    for (const auto& [key, value] : mapping().asDictionary())
      if (key != process::primaryInputsKey && key != process::secondaryInputsKey) tags.push_back(std::stoi(key));
    std::sort(tags.begin(), tags.end());
    return tags;
  }
  std::vector<int> useful() const {
    std::vector<int> tags;
    for (const auto& t : settings().objectForKey(process::usefulActionsKey).asArray()) tags.push_back(std::stoi(t.asString()));
    std::sort(tags.begin(), tags.end());
    return tags;
  }
  int finalStep() const { return settings().intForKey(process::finalActionKey); }
  // Shows data as the inspector does.
  void show(const ActionData& shown) const { panel->updateToReflectEngineData(shown); }

  std::shared_ptr<ActionData> data;
  std::shared_ptr<Interface> panel;
  QWidget* view = nullptr;
};

}  // namespace editortest
