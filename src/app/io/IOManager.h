#pragma once
// The single object through which files become documents: the open panel,
// the queue of files opened one per idle turn of the run loop (with a small
// floating panel that lists what is waiting and can abort), parameter
// files handed to the engine inspector, the save panels and the silent save
// parameters, and the "SystemPrefs" preference pane of general file
// settings. One shared instance that lives until the process ends.
//
// Parameter files come from outside (open, drops, the command line): they
// are shown only when every class they name is a registered engine of a
// loaded module (never the save job or another engine of the application)
// and never carry an "OutputFileName". A file that fails to open is
// reported once, when the queue is done, in one alert that names the files.
//
// Main thread only.
#include <QObject>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "kit/PreferencesClient.h"
#include "platform/PropertyList.h"

class Document;
class EngineData;
class IOCell;
class OutputManager;
class QCheckBox;
class QComboBox;
class QFileDialog;
class QPushButton;
class QScrollArea;
class QVBoxLayout;
class QWidget;
struct Notification;

class IOManager : public QObject, public PreferencesClient {
 public:
  using AlertPresenter = std::function<void(const std::string& title, const std::string& message)>;
  using DocumentLookup = std::function<std::shared_ptr<Document>(const std::string& path)>;
  using SavePanelRunner = std::function<bool(QFileDialog& panel)>;

  static IOManager& sharedInstance();
  // The queue's panel is up; NO before the manager exists.
  static bool runsModal();
  // The platform's image file types plus "ovdoc", built once.
  static const std::vector<std::string>& readableDocuments();

  // --- opening ---
  void runOpenPanel();
  // Whether the path's extension, in any case, is a readable type.
  static bool isReadableDocument(const std::string& path);
  // Parameter files go to the inspector at once, readable files (their
  // extension in any case) join the queue in order; anything else is
  // refused and named in the alert of the run (at once when nothing is
  // queued).
  void openDocuments(const std::vector<std::string>& paths);
  // Shows the parameter file in an engine or action inspector; beeps when
  // it cannot be read, is refused, or no inspector is there.
  void openEngineNamed(const std::string& path);
  // The data of a parameter file from outside, or nil when it names a class
  // that is not a loaded module's engine; "OutputFileName" is taken out.
  static std::shared_ptr<EngineData> engineDataFromOutside(const std::string& path);
  static bool isAcceptableFromOutside(const EngineData& data);
  void abort() { aborted_ = true; }
  // While Ghostscript renders for the main thread (IOManager+PostScript.cpp):
  // the panel is up with what is being rendered and the Abort button, only
  // the panel takes input, and Abort (or the open queue's abort) stops the
  // run. Installed as the platform's wait when the manager is made.
  void waitForRendering(const std::function<bool()>& ended, const std::function<void()>& stop);
  bool isRendering() const { return renderWaits_ > 0; }
  // The turn: 0.1 s, then one coalesced idle notification, then one file.
  void callDelayedOpen();
  void callDelayedOpen2();
  void delayedOpen(const Notification& notification);
  void loadMatrix();
  // The setting "doesBackup".
  bool backupFileRequested() const;

  const std::vector<std::string>& openNames() const { return openNames_; }
  bool isRunning() const { return running_; }
  QWidget* panel() const { return panel_; }
  QPushButton* abortButton() const { return abort_; }
  const std::vector<IOCell*>& cells() const { return cells_; }
  QFileDialog* openPanel();

  // --- the "SystemPrefs" pane ---
  QWidget* box() const { return box_; }
  QCheckBox* expertSwitch() const { return expert_; }
  QCheckBox* compressedSwitch() const { return ovdocCompressed_; }
  QCheckBox* autozoomSwitch() const { return autozoom_; }
  QCheckBox* preemptsSwitch() const { return preempts_; }
  QCheckBox* backupSwitch() const { return backup_; }
  // Reverts and applies the settings, then adds the pane under "SystemPrefs".
  void registerWithInspector(PreferencesPanel& panel) override;
  void revertSettingsInInspector(PreferencesPanel&) override { revertSettingsInInspector(); }
  void setSettingsFromInspector(PreferencesPanel&) override { setSettingsFromInspector(); }
  void revertSettingsInInspector();
  void setSettingsFromInspector();
  bool doesPreempt() const { return doesPreempt_; }

  // --- saving ---
  // The Save As (takeName) or Save To panel; nil when cancelled.
  PlistValue outputInfoForDocument(Document& document, bool takeName);
  // The document's last settings or those derived from its name; nil when
  // it has neither settings nor an extension a format claims.
  PlistValue silentOutputInfoForDocument(Document& document);
  void outputFormatChanged(int index);
  void saveOldDefaultSettings();
  // An alert with one OK button (or the alert presenter).
  void showAlert(const std::string& title, const std::string& message);
  // Unless "ErrorFailsSilently": a beep and an alert naming the file.
  void alertFailure(const PlistValue& parameters);
  QFileDialog* savePanel() const { return savePanel_; }
  QComboBox* outFormat() const { return outFormat_; }
  QWidget* outFormatBox() const { return outFormatBox_; }
  class OptionsHost* optionsHost() const { return inspector_; }
  const std::string& currentDescription() const { return currentDescription_; }
  static const std::string& saveToDirectory();
  static const PlistValue& lastSaveToInfo();

  // --- hooks ---
  // How alerts are shown (tests answer them); the default is a message box.
  // Answers the presenter it replaces, so that a test can put it back.
  static AlertPresenter setAlertPresenter(AlertPresenter presenter);
  // How an open document is found by its path; without one, the document
  // manager's documentWithAbsolutePath.
  static void setDocumentLookup(DocumentLookup lookup);
  // Gives the document manager its file hooks (silent parameters, the save
  // panel, opening); done when the library loads.
  static void joinDocumentManager();
  // Runs the save panel modally; answers whether the user confirmed.
  static void setSavePanelRunner(SavePanelRunner runner);

 private:
  IOManager();
  ~IOManager() override;
  void makePanel();
  void makePreferencesPane();
  void makeSavePanel();
  void openOne(const std::string& path);
  void reportFailedOpens();
  // A file with more images than a document takes: the user hears of the
  // ones left out.
  void notePartlyOpened(const Document& document, const std::string& path);

  // Open side.
  QWidget* panel_ = nullptr;
  QWidget* matrix_ = nullptr;
  QVBoxLayout* matrixLayout_ = nullptr;
  QScrollArea* scroll_ = nullptr;
  QPushButton* abort_ = nullptr;
  std::vector<IOCell*> cells_;
  bool aborted_ = false;
  bool running_ = false;
  int renderWaits_ = 0;       // nested waits for Ghostscript
  bool turnWaiting_ = false;  // a turn came while a render was waited for
  bool doesPreempt_ = false;
  bool doesBackup_ = false;
  std::vector<std::string> openNames_;
  std::vector<std::string> failedOpens_;
  struct PartlyOpened {
    std::string path;
    int held, opened;
  };
  std::vector<PartlyOpened> partlyOpened_;
  QFileDialog* openPanel_ = nullptr;

  // The pane.
  QWidget* box_ = nullptr;
  QCheckBox* expert_ = nullptr;
  QCheckBox* ovdocCompressed_ = nullptr;
  QCheckBox* autozoom_ = nullptr;
  QCheckBox* preempts_ = nullptr;
  QCheckBox* backup_ = nullptr;

  // Save side.
  OutputManager* omgr_ = nullptr;
  std::vector<std::string> outputDescriptions_;
  std::string currentDescription_;
  QFileDialog* savePanel_ = nullptr;
  QWidget* outFormatBox_ = nullptr;
  QComboBox* outFormat_ = nullptr;
  class OptionsHost* inspector_ = nullptr;
};
