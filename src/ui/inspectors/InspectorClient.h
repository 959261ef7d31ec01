#pragma once
// What the owner of an inspector pane answers. A pane observes
// notifications only while it is shown: becoming the shown box activates
// it, ceasing to be shown deactivates it.
class Inspector;
class QWidget;

class InspectorClient {
 public:
  virtual ~InspectorClient() = default;

  // Refresh the pane's controls from the active document.
  virtual void update() = 0;
  // Stop observing notifications.
  virtual void deactivate() = 0;
  // Observe what the pane needs, then refresh.
  virtual void activate() = 0;
  virtual void inspectorDidChangeTo(Inspector* /*inspector*/, QWidget* /*box*/) { activate(); }
  virtual void inspectorWillEnd(Inspector* /*inspector*/, QWidget* /*box*/) { deactivate(); }
  // Register the pane's box under its localized title.
  virtual void registerWithInspector(class InspectorSynchronizer* inspector) = 0;
};
