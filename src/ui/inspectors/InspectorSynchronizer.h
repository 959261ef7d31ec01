#pragma once
// The main inspector: any number of detachable panels, each offering every
// registered pane, a pane shown in at most one panel at a time. Closed
// panels are kept and reused; the layout of the open ones is saved and
// restored across launches. Main thread only.
#include <QString>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class InspectorClient;
class QWidget;
class SyncInspector;
struct Notification;

class InspectorSynchronizer {
 public:
  using PanelMaker = std::function<std::unique_ptr<SyncInspector>(
      const std::string& nibName, const std::string& rootName, InspectorSynchronizer* synchronizer)>;

  InspectorSynchronizer();
  ~InspectorSynchronizer();
  InspectorSynchronizer(const InspectorSynchronizer&) = delete;
  InspectorSynchronizer& operator=(const InspectorSynchronizer&) = delete;

  // The application's main inspector, once the launch has made it.
  static InspectorSynchronizer* mainInspector();
  static void setMainInspector(InspectorSynchronizer* inspector);

  void setSyncClass(PanelMaker maker) { insClass_ = std::move(maker); }
  void setNibName(const std::string& name) { nibName_ = name; }
  void setRootName(const std::string& name) { rootName_ = name; }

  // Always true; an already registered box is ignored.
  bool addInspector(QWidget* box, const QString& name, InspectorClient* owner);
  void removeInspector(QWidget* box);
  int numberOfPanes() const { return insc_; }
  bool isDetached() const { return !busy_.empty(); }
  bool canDetach() const { return static_cast<int>(busy_.size()) < insc_; }
  std::vector<int> openTags() const;
  bool detachWithPreferredTag(int tag);
  bool detachInspector() { return detachWithPreferredTag(lastOpen_); }
  void inspectorClosed(SyncInspector* panel);
  // Null (or a panel's notification) recomputes the pop-ups of the open panels.
  void insChanged(const Notification* notification);
  void activate();
  void activateInspectorWithIndex(int index);
  void activateInspectorWithOwner(InspectorClient* owner);
  void registerStateUnderName(const std::string& key) const;
  void recreateStateFromName(const std::string& key);

  const std::vector<SyncInspector*>& openPanels() const { return busy_; }
  const std::vector<SyncInspector*>& closedPanels() const { return idle_; }

 private:
  std::vector<std::unique_ptr<SyncInspector>> panels_;  // every panel ever made
  std::vector<SyncInspector*> busy_;  // opening order
  std::vector<SyncInspector*> idle_;  // most recently closed first
  std::vector<QWidget*> inss_;
  std::vector<QString> names_;
  std::vector<InspectorClient*> owners_;
  std::string nibName_ = "SyncInspector.nib";
  std::string rootName_ = "OVMainInspector";
  PanelMaker insClass_;
  int insc_ = 0;
  int lastOpen_ = 0;
};
