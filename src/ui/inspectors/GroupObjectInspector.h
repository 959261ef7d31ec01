#pragma once
// The position and size fields at the top of the layer and marquee panes:
// x and y of the object's reference point, width, height and rotation of
// the one object the pane edits, and a button that takes rotation and
// unequal scaling out of its transform. Lengths are shown at 72 dpi in
// whatever unit the user last typed into each field. The subclasses say
// which objects they edit.
#include <QObject>

#include <memory>

#include "document/documents/DocumentQuery.h"

class DocView;
class GOUndoEntry;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;
struct Notification;

class GroupObjectInspector : public QObject {
 public:
  GroupObjectInspector();
  ~GroupObjectInspector() override;

  // YES: the centre of the untransformed box; NO: its lower-left corner.
  static bool displaysAnchor();
  static void setDisplaysAnchor(bool flag);

  // The objects the pane edits; none in the base.
  virtual GroupObjectList selectedTrueObjects() const { return {}; }
  GroupObjectList selectedLayers() const;
  GroupObjectList selectedMarquees() const;

  virtual void update();
  void clear();
  void autoenable(bool enabled);
  void docBusy(const Notification& notification);
  void docIdle(const Notification& notification);
  void xywhChanged();
  void angleChanged();
  void resetTransform();
  void notifyDidChangeAngle(const Notification& notification);

  // The controls, laid out in one widget the subclass places in its pane.
  QWidget* positionBox() const { return box_; }
  QLineEdit* field(int tag) const { return fields_[tag]; }
  QDoubleSpinBox* angleControl() const { return angle_; }
  QPushButton* resetButton() const { return reset_; }

 protected:
  static DocView* activeView();
  // Whether the user typed into the field since it was last filled or
  // taken (and takes it): a field merely left edits nothing.
  static bool wasTyped(QLineEdit& field);

 private:
  void buildControls();
  void setFieldsEnabled(bool enabled);
  QWidget* box_ = nullptr;
  QLineEdit* fields_[4] = {};
  QLabel* titles_[4] = {};
  QDoubleSpinBox* angle_ = nullptr;
  QPushButton* reset_ = nullptr;
  bool posted_ = false;
  std::shared_ptr<GOUndoEntry> angleEntry_;  // the open step of an angle drag
  bool updating_ = false;
};
