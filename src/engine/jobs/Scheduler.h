#pragma once
// The application's single entry point for background work. Documents hand
// it their jobs on per-document job lists; it owns the thread pool that runs
// them, the scheduler settings and the scheduler panel. Main thread only;
// workers reach endingThread through the main-thread channel.
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "engine/jobs/SchedulerBrowserDelegate.h"
#include "engine/jobs/ThreadPool.h"
#include "kit/PreferencesClient.h"

class Document;
class Engine;
class QAbstractButton;
class QButtonGroup;
class QLineEdit;
class QPushButton;
class SchedulerBrowser;
class SchedulerCell;
class QTimer;
class QWidget;
class Thread;
class ThreadState;
class VirtDocument;

class Scheduler : public SchedulerBrowserDelegate, public PreferencesClient {
 public:
  // The one scheduler, made on first use and never freed.
  static Scheduler& sharedInstance();

  // Job lists and jobs (sent by documents).
  void createJobListFor(Document* owner);
  void destroyJobListFor(Document* owner);
  // An owner without a list gets no job.
  void addJob(const std::shared_ptr<Engine>& engine, Document* owner);
  bool isOwnerBusy(const Document* owner) const;
  // Whether any thread, the batch thread included, runs a job.
  bool isBusy() const;
  // A batch document leaves the batch list that holds it and, when it was
  // still launched there, is told abort; then every job of the owner stops.
  void stopAllJobsForOwner(Document* owner);
  // Forwarded to the thread's pool.
  void endingThread(Thread* thread);
  void suspendAllLocalEngines();
  void releaseSuspendedEngines();

  // Batch queue: documents opened and processed one at a time, only while
  // no thread is busy; their jobs run on the batch thread.
  // Queues the document, then checks the queue at once.
  void addBatchJob(const std::shared_ptr<VirtDocument>& document);
  // Every 2 seconds and on addBatchJob: when no thread is busy, opens the
  // first queued document and queues one batch job per operation.
  void checkBatch();
  // A check on the main thread's next turn.
  void checkBatchSoon(int attempts = 0);
  void addRunningDocument(const std::shared_ptr<VirtDocument>& document);
  // Tag 2 (the document queue) closes every queued and running batch
  // document; the other batch sources are never filled.
  void stopSpecialWithTag(int tag);
  void abortBatch() {}
  std::vector<std::shared_ptr<VirtDocument>> queuedDocuments() const;
  std::vector<std::shared_ptr<VirtDocument>> runningDocuments() const;
  // Batch documents queued since the batch lists were last found empty.
  int totalQueue() const;

  ThreadPool& threadPool() { return threadPool_; }
  // A job or batch may exist: the panel refreshes only while set.
  bool canBeBusy() const { return canBeBusy_; }

  // One control of the settings pane ("SchedPrefs"): its value and whether
  // it is enabled, with the accessors the settings helpers (kit/HVDefaults.h)
  // use. Once the pane exists the control is bound to its widget, which then
  // shows the value and whose edits change it.
  class SettingControl {
   public:
    explicit SettingControl(double value) : value_(value) {}
    double doubleValue() const { return value_; }
    void setDoubleValue(double value);
    int intValue() const { return static_cast<int>(value_); }
    void setIntValue(int value) { setDoubleValue(value); }
    void setState(int state) { setDoubleValue(state); }  // switch
    int selectedTag() const { return intValue(); }       // radio matrix
    void selectCellWithTag(int tag) { setDoubleValue(tag); }
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool enabled);

    // The widget that shows it from now on: a text field, a switch, or a
    // radio matrix (a button group whose ids are the tags).
    void bindField(QLineEdit* field, bool integer);
    void bindSwitch(QAbstractButton* button, std::function<void()> changed);
    void bindMatrix(QButtonGroup* matrix);
    QWidget* widget() const;

   private:
    void show();
    double value_;
    bool enabled_ = true;
    bool integer_ = false;
    QLineEdit* field_ = nullptr;  // owned by the pane
    QAbstractButton* switch_ = nullptr;
    QButtonGroup* matrix_ = nullptr;
  };

  // The settings controls, at their initial values until settings are read.
  SettingControl refreshRate{1.0};   // "refreshRate": seconds, at least 0.5
  SettingControl numThreads{2};      // "numThreads": worker limit, at least 1
  SettingControl sorting{0};         // "sorting": 0 pool order, else by document name
  SettingControl progressive{1};     // "progressive": redraw running actions
  SettingControl numScanLines{16};   // "numScanLines": rows before a progressive redraw

  // The settings (preference-panel client): the stored values are applied
  // at once; in expert mode the pane joins the panel as "SchedPrefs".
  void registerWithInspector(PreferencesPanel& panel) override;
  void revertSettingsInInspector(PreferencesPanel&) override { revertSettingsInInspector(); }
  void setSettingsFromInspector(PreferencesPanel&) override { setSettingsFromInspector(); }
  // The pane of the five settings, made on first use (with widgets only).
  QWidget* settingsBox();
  // The stored values applied, without a panel.
  void registerWithInspector();
  // Loads the stored values into the controls; missing keys leave them as they are.
  void revertSettingsInInspector();
  // Raises values below their minimum, stores the controls' values and applies them.
  void setSettingsFromInspector();
  // The row-count field is enabled exactly while the switch is on.
  void progressiveChanged();

  double refreshInterval() const { return refreshInterval_; }
  int sortingTag() const { return sortingTag_; }
  bool isProgressive() const { return isProgressive_; }
  int minScanLines() const { return minScanLines_; }

  // The panel (Scheduler+Panel.cpp): a utility window listing every job
  // (excluded ones left out) and the batch sources, with buttons acting on
  // the selected row. It exists once a widget application does.
  void showPanel();
  bool isPanelOpen() const;
  // The refresh: while a job or batch may exist, rebuilds the rows and
  // keeps the column scrolled where it was.
  void clockTick();
  // Browser delegate: every reload rebuilds the rows, under the lock, from
  // the pool's snapshots and the batch lists; it also redraws the rows that
  // running actions finished since the last redraw, when progressive
  // display is on and more than minScanLines rows are new.
  bool browserIsColumnValid(SchedulerBrowser& sender, int column) override;
  void browserCreateRowsForColumn(SchedulerBrowser& sender, int column, std::vector<SchedulerCell>& matrix) override;
  void pressed1();  // a click on a row
  void pressed2();  // a double click: the job's views come to the front
  // The stop, pause and background buttons, by the selected row.
  void enableButtons();
  // Button actions on the selected row.
  void nice();
  void pause();
  void stop();
  void suspendAll();
  void stopAll();
  // The snapshots of the last rebuild, in the panel's order.
  const std::vector<std::shared_ptr<ThreadState>>& scheduleState() const { return scheduleState_; }
  QWidget* panel() const { return panel_; }
  // The second panel of the scheduler's interface: centred when made.
  QWidget* batchPanel() const { return iopanel_; }
  SchedulerBrowser* browser() const { return browser_; }
  QPushButton* niceButton() const { return niceButton_; }
  QPushButton* pauseButton() const { return pauseButton_; }
  QPushButton* stopButton() const { return stopButton_; }
  QPushButton* stopAllButton() const { return stopAllButton_; }
  QPushButton* suspendButton() const { return suspendButton_; }

 private:
  Scheduler();
  ~Scheduler() override;  // never called: the scheduler lives as long as the process
  // Panel (Scheduler+Panel.cpp).
  void loadPanel();
  // A repeating clockTick at the refresh interval, in place of the old timer.
  void restartRefresher();
  // The snapshot of the last rebuild for a job row; null for other rows.
  std::shared_ptr<ThreadState> rowState(const SchedulerCell& cell) const;
  // The job with the stamp as it is now; null once it has ended.
  std::shared_ptr<ThreadState> liveStateWithStamp(int stamp) const;
  void announceIdle(Document* document);
  // The 2-second batch check, started once an application object exists.
  void startBatchTester();
  // Takes the document out of the queued or the running list; false when
  // neither held it.
  bool removeBatchDocument(const VirtDocument* document);

  double refreshInterval_ = 1.0;
  int sortingTag_ = 0;
  bool isProgressive_ = true;
  int minScanLines_ = 16;
  bool canBeBusy_ = false;
  int totalQueue_ = 0;
  std::unique_ptr<QTimer> batchTester_;
  std::vector<std::shared_ptr<VirtDocument>> queueDocs_;  // waiting, in arrival order
  std::vector<std::shared_ptr<VirtDocument>> runningQD_;  // being processed
  // Two further batch sources of the panel; never filled in this system.
  std::vector<std::shared_ptr<VirtDocument>> hotFolders_, runningHF_, serverDocs_, runningSD_;
  // Guards stopping, the batch lists and the panel's job list.
  mutable std::recursive_mutex lock_;
  ThreadPool threadPool_;

  // The panel, made once and never freed; the widgets belong to it.
  QWidget* panel_ = nullptr;
  QWidget* iopanel_ = nullptr;
  QWidget* box_ = nullptr;  // the settings pane; the preferences panel holds it once added
  SchedulerBrowser* browser_ = nullptr;
  QWidget* buttons_ = nullptr;
  QPushButton* niceButton_ = nullptr;
  QPushButton* pauseButton_ = nullptr;
  QPushButton* stopAllButton_ = nullptr;
  QPushButton* stopButton_ = nullptr;
  QPushButton* suspendButton_ = nullptr;
  std::unique_ptr<QTimer> refresher_;
  std::vector<std::shared_ptr<ThreadState>> scheduleState_;
};
