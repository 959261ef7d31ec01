#pragma once
// The undo pane: the active document's undo steps newest first, a bottom
// row for the state before the oldest step, and their total memory. A click
// on a row undoes or redoes quietly to that state and redraws once.
#include <QObject>

#include "ui/inspectors/InspectorClient.h"

class DocView;
class QLabel;
class QWidget;
class UndoMatrix;
struct Notification;

class UndoInspector : public QObject, public InspectorClient {
 public:
  static UndoInspector& sharedInstance();

  QWidget* box() const { return insBox_; }
  UndoMatrix* matrix() const { return matrix_; }
  QLabel* total() const { return sumSum_; }

  // InspectorClient
  void update() override { update(nullptr); }
  void activate() override;
  void deactivate() override;
  void registerWithInspector(InspectorSynchronizer* inspector) override;

  void update(const Notification* notification);
  // Goes to the level of the clicked row.
  void pressed1();

 private:
  UndoInspector();
  DocView* liveMain() const;

  QWidget* insBox_ = nullptr;
  UndoMatrix* matrix_ = nullptr;
  QLabel* sumSum_ = nullptr;
  DocView* main_ = nullptr;  // the context shown; not retained, checked against the open views
};
