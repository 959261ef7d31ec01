#pragma once
// One detachable panel of the main inspector: an Inspector with its own
// panel (pop-up, detach button, host view) that reports to the
// synchronizer, which keeps the panels' pop-ups in step.
#include <QPointer>

#include <string>
#include <vector>

#include "ui/inspectors/Inspector.h"

class FloatSwitchPanel;
class InspectorSynchronizer;
class QPushButton;

class SyncInspector : public Inspector {
 public:
  SyncInspector(const std::string& nibName, const std::string& rootName, InspectorSynchronizer* synchronizer);
  ~SyncInspector() override;

  void orderFront();
  void makeKeyAndOrderFront();
  bool addInspector(QWidget* box, const QString& name, InspectorClient* owner) override;
  void removeInspector(QWidget* box) override;
  void detach();
  void disableInspectors(const std::vector<SyncInspector*>& open);
  void windowWillClose() override;

  FloatSwitchPanel* panel() const { return panel_; }
  QPushButton* detachButton() const { return detach_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void loadInterface(const std::string& nibName);
  void enableDetaching();

  FloatSwitchPanel* panel_ = nullptr;  // owned
  QPushButton* detach_ = nullptr;
  InspectorSynchronizer* syncer_ = nullptr;  // not retained
  bool delegate_ = false;
  bool closing_ = false;
};
