#pragma once
// The registry of the panes of one panel: boxes, titles and owners, the
// pop-up that lists them (with key equivalents "1", "2", ... when
// shortcuts are on) and the calls that tell an owner its pane starts or
// stops being shown. Main thread only.
#include <QObject>
#include <QPointer>
#include <QComboBox>
#include <QString>

#include "ui/inspectors/InspectorView.h"

#include <vector>

class InspectorClient;
class QWidget;

class Inspector : public QObject {
 public:
  Inspector();
  Inspector(InspectorView* view, QComboBox* popup, bool shortcuts);
  ~Inspector() override;

  void setInspectorView(InspectorView* view) { inspector_ = view; }
  // The inspector becomes the pop-up's target.
  void setPopup(QComboBox* popup);
  void setUsesShortcuts(bool flag) { shortcut_ = flag; }
  bool usesShortcuts() const { return shortcut_; }

  // False, changing nothing, when a pane of that title is registered.
  virtual bool addInspector(QWidget* box, const QString& name, InspectorClient* owner);
  virtual void removeInspector(QWidget* box);
  void setInspectorIndex(int index);
  void setInspectorOwner(InspectorClient* owner);
  void setInspectorBox(QWidget* box);
  void setAsInspector(QWidget* box, InspectorClient* owner);
  // The pop-up's action.
  void newSelected();

  int activeIndex() const { return newTag_; }
  InspectorClient* activeOwner() const;
  QWidget* activeInspector() const { return actIns_; }
  int numberOfPanes() const { return static_cast<int>(inss_.size()); }
  QComboBox* popup() const { return popup_; }
  InspectorView* inspectorView() const { return inspector_; }
  // The key equivalent of a pane's pop-up item; empty without one.
  QString keyEquivalent(int index) const;
  // The registered position of a box; -1 when not registered.
  int indexOfBox(const QWidget* box) const;

  // As the delegate of its panel: the shown pane's owner is told it ends.
  virtual void windowWillClose();

 private:
  QPointer<InspectorView> inspector_;
  QPointer<QComboBox> popup_;
  QPointer<QWidget> actIns_;
  std::vector<QWidget*> inss_;
  std::vector<InspectorClient*> owns_;  // panes live as long as the application
  int insTag_ = -1;
  int newTag_ = 0;
  bool shortcut_ = true;
};

// Posted with the inspector as sender whenever a pane has been shown.
inline constexpr const char* kInspectorChanged = "InspectorChanged";
