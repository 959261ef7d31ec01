/*
 * Opens files one at a time from a queue and connects the save and render code to this object.
 * openDocuments sorts its paths: engine files go to an inspector at once, readable ones into
 * openNames_, the rest into failedOpens_. A timer and an idle notification lead to delayedOpen,
 * which opens the first file and schedules the next turn until the queue is empty, then reports
 * failures. running_ marks the run, aborted_ cuts it short, and renderWaits_ holds a turn back
 * while a render waits in its own event loop.
 */
#include "app/io/IOManager.h"


#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include <algorithm>
#include <utility>

#include "app/documents/DocMgr.h"
#include "app/io/FilePanelColumns.h"
#include "app/io/IOCell.h"
#include "app/io/OutputManager.h"
#include "app/io/SaveEngine.h"
#include "app/io/SaveParameters.h"
#include "app/shell/Orvella3Hooks.h"
#include "document/documents/Document.h"
#include "document/documents/DocumentWindowController.h"
#include "document/layers/LayerEnvironment.h"
#include "engine/core/ActionData.h"
#include "engine/core/Engine.h"
#include "engine/core/EngineData.h"
#include "engine/jobs/Scheduler.h"
#include "engine/modules/Interface.h"
#include "engine/modules/ParameterInspector.h"
#include "kit/FilledFormat.h"
#include "kit/ModalDialogs.h"
#include "kit/StringPaths.h"
#include "platform/BitmapImageRep.h"
#include "platform/Bundle.h"
#include "platform/ClassRegistry.h"
#include "platform/NotificationCenter.h"
#include "platform/NotificationQueue.h"
#include "platform/WindowFrameAutosave.h"
#include "ui/window/DocWindow.h"

namespace {

const std::string openDocsNotification = "_PRIVATE_OPEN_DOCS_";

IOManager* gShared = nullptr;

struct Hooks {
  IOManager::AlertPresenter alert;
  IOManager::DocumentLookup lookup;
};

// A function-local static is made on first use, so the hooks work even during static
// initialisation.
Hooks& hooks() {
  static Hooks h;
  return h;
}

std::string localized(const std::string& key) { return LayerEnvironment::current().localizedString(key); }

// The application and the document windows reach the file manager here.
const bool registered = [] {
  Orvella3Hooks& application = Orvella3Hooks::shared();
  // The manager is fetched inside the hooks, not here: this runs in static initialisation, and the
  // constructor makes widgets, which need a QApplication first.
  application.ioManagerPrefs = []() -> PreferencesClient* { return &IOManager::sharedInstance(); };
  application.openDocuments = [](const std::vector<std::string>& paths) { IOManager::sharedInstance().openDocuments(paths); };
  application.runOpenPanel = [] { IOManager::sharedInstance().runOpenPanel(); };
  DocWindow::setRunsModalQuery([] { return IOManager::runsModal(); });
  IOManager::joinDocumentManager();
  return true;
}();

}  // namespace

IOManager& IOManager::sharedInstance() {
  if (!gShared) gShared = new IOManager;  // lives until the process ends
  return *gShared;
}

// Answers through gShared, so asking does not create the manager.
bool IOManager::runsModal() { return gShared && gShared->running_; }

// Built once, from the image types known at the first call, plus ovdoc.
const std::vector<std::string>& IOManager::readableDocuments() {
  static const std::vector<std::string> readable = [] {
    std::vector<std::string> types = BitmapImageRep::imageUnfilteredFileTypes();
    types.push_back("ovdoc");
    return types;
  }();
  return readable;
}

// Hands back the presenter it replaces, so a caller can restore it.
IOManager::AlertPresenter IOManager::setAlertPresenter(AlertPresenter presenter) {
  return std::exchange(hooks().alert, std::move(presenter));
}

void IOManager::setDocumentLookup(DocumentLookup lookup) { hooks().lookup = std::move(lookup); }

void IOManager::joinDocumentManager() {
  DocMgr::Files& files = DocMgr::files();
  files.silentOutputInfoForDocument = [](Document& d) { return IOManager::sharedInstance().silentOutputInfoForDocument(d); };
  files.outputInfoForDocument = [](Document& d, bool takeName) {
    return IOManager::sharedInstance().outputInfoForDocument(d, takeName);
  };
  files.openDocuments = [](const std::vector<std::string>& paths) { IOManager::sharedInstance().openDocuments(paths); };
}

IOManager::IOManager() {
  makePanel();
  makePreferencesPane();
  omgr_ = &OutputManager::sharedInstance();
  outputDescriptions_ = omgr_->outputFormatDescriptions();
  NotificationCenter::defaultCenter().addObserver(this, openDocsNotification, this,
                                                  [this](const Notification& n) { delayedOpen(n); });
  SaveEngine::setFailureReporter([this](const PlistValue& parameters) { alertFailure(parameters); });
  SaveEngine::setSilentParameters([this](Document& document) { return silentOutputInfoForDocument(document); });
  BitmapImageRep::setPostScriptWait(
      [this](const std::function<bool()>& ended, const std::function<void()>& stop) { waitForRendering(ended, stop); });
}

IOManager::~IOManager() {
  BitmapImageRep::setPostScriptWait(nullptr);
  NotificationCenter::defaultCenter().removeObserver(this);
}

void IOManager::makePanel() {
  panel_ = new QWidget(nullptr, Qt::Tool | Qt::WindowStaysOnTopHint);
  panel_->setObjectName("IOPanel");
  panel_->setWindowTitle(QString::fromStdString(localized("OpenQueue")));
  auto* layout = new QVBoxLayout(panel_);
  scroll_ = new QScrollArea(panel_);
  scroll_->setWidgetResizable(true);
  matrix_ = new QWidget;
  matrixLayout_ = new QVBoxLayout(matrix_);
  matrixLayout_->setContentsMargins(0, 0, 0, 0);
  matrixLayout_->setSpacing(0);
  // The stretch stays the last item and keeps the rows at the top; loadMatrix inserts before it.
  matrixLayout_->addStretch(1);
  scroll_->setWidget(matrix_);
  layout->addWidget(scroll_, 1);
  abort_ = new QPushButton(QString::fromStdString(localized("Abort")), panel_);
  QObject::connect(abort_, &QPushButton::clicked, panel_, [this] { abort(); });
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(abort_);
  layout->addLayout(buttons);
  panel_->resize(360, 200);
  setFrameAutosaveName(panel_, "IOPanelFrame");
}

QFileDialog* IOManager::openPanel() {
  if (!openPanel_) {
    openPanel_ = new QFileDialog(nullptr, QString::fromStdString(localized("OpenFile")), QDir::homePath());
    openPanel_->setObjectName("OpenPanel");
    openPanel_->setFileMode(QFileDialog::ExistingFiles);
    openPanel_->setOption(QFileDialog::DontUseNativeDialog);
    QStringList patterns;
    for (const std::string& type : readableDocuments()) patterns << QString::fromStdString("*." + type);
    // Not among the readable documents, yet openDocuments accepts them, so the filter lists them
    // too.
    patterns << "*.ovaction" << "*.ovengine";
    openPanel_->setNameFilters({QString::fromStdString(localized("OpenFileTypes")) + " (" + patterns.join(' ') + ")",
                                QObject::tr("All files (*)")});
    showFilePanelColumnsWhole(*openPanel_);
  }
  return openPanel_;
}

void IOManager::runOpenPanel() {
  QFileDialog* dialog = openPanel();
  if (ModalDialogs::run(*dialog) != QDialog::Accepted) return;
  std::vector<std::string> paths;
  for (const QString& file : dialog->selectedFiles()) paths.push_back(file.toStdString());
  openDocuments(paths);
}

bool IOManager::isReadableDocument(const std::string& path) {
  return pathExtensionIsOneOf(path, readableDocuments());
}

// Only absolute paths with a readable extension are queued; a relative one counts as failed.
// Engine files open at once, even while a queue runs.
void IOManager::openDocuments(const std::vector<std::string>& paths) {
  bool collected = false;
  bool refused = false;
  for (const std::string& path : paths) {
    if (pathExtensionIsOneOf(path, {"ovaction", "ovengine"})) {
      openEngineNamed(path);
    } else if (!path.empty() && path.front() == '/' && isReadableDocument(path)) {
      openNames_.push_back(path);
      collected = true;
    } else {
      // Named in the one alert, with whatever else fails in this run.
      failedOpens_.push_back(path);
      refused = true;
    }
  }
  // With a file queued, refused paths wait for the alert at the end of the run. With none queued
  // they are reported now, unless a run is under way that will do it.
  if (collected)
    callDelayedOpen();
  else if (refused && !running_)
    reportFailedOpens();
}

bool IOManager::isAcceptableFromOutside(const EngineData& data) {
  const PlistValue named = data.objectForKey(engineKey);
  if (named.isNil()) return true;  // the data's own kind of engine, which runs the module's action
  const auto name = data.engineClass();
  if (!name) return false;
  // Only an engine that a loaded module brought: never the save job or any
  // other engine of the application itself.
  const std::shared_ptr<Engine> probe = ClassRegistry::shared().create<Engine>(*name);
  // typeid yields the type information of the object's actual class, and its address tells which
  // binary brought that class. The probe is made just for this test.
  return probe && Bundle::bundleContainingAddress(&typeid(*probe));
}

std::shared_ptr<EngineData> IOManager::engineDataFromOutside(const std::string& path) {
  std::shared_ptr<EngineData> data = ActionData::engineDataFromFile(path);
  if (!data || data->dictionary().count() == 0 || !isAcceptableFromOutside(*data)) return nullptr;
  PlistValue parameters = data->objectForKey("Parameters");
  // An output path from the file is dropped; the changed parameters are then put back into the
  // data.
  if (parameters.isDictionary() && !parameters.objectForKey("OutputFileName").isNil()) {
    parameters.removeObjectForKey("OutputFileName");
    data->setObject(parameters, "Parameters");
  }
  return data;
}

// Beeps and opens nothing when the data, its interface or the inspector is missing; interface type
// 0 takes ActionInspector, any other EngineInspector.
void IOManager::openEngineNamed(const std::string& path) {
  std::shared_ptr<EngineData> data = engineDataFromOutside(path);
  const std::shared_ptr<Interface> panel = data ? data->interface() : nullptr;
  if (!panel) return DocMgr::beep();
  const std::string inspectorName = panel->interfaceType() == 0 ? "ActionInspector" : "EngineInspector";
  auto inspector = ClassRegistry::shared().create<ParameterInspector>(inspectorName);
  if (!inspector) return DocMgr::beep();
  inspector->inspectEngine(data, 2);
}

void IOManager::callDelayedOpen() {
  QTimer::singleShot(100, this, [this] { callDelayedOpen2(); });
}

// Two calls in quick succession start two timers, but while the first notification is still queued
// the second merges with it, so one turn follows.
void IOManager::callDelayedOpen2() {
  NotificationQueue::defaultQueue().enqueueNotification(Notification{openDocsNotification, this, {}},
                                                        NotificationQueue::PostWhenIdle,
                                                        NotificationQueue::CoalescingOnName);
}

void IOManager::loadMatrix() {
  for (IOCell* cell : cells_) {
    matrixLayout_->removeWidget(cell);
    delete cell;
  }
  cells_.clear();
  for (const std::string& path : openNames_) {
    auto* cell = new IOCell(matrix_);
    cell->setName(path);
    cell->setFixedHeight(cell->sizeHint().height());
    // Goes before the stretch: with two rows and the stretch the count is 3, so the third row goes
    // in at 2.
    matrixLayout_->insertWidget(matrixLayout_->count() - 1, cell);
    cells_.push_back(cell);
  }
  matrix_->adjustSize();
  scroll_->viewport()->update();
}

void IOManager::delayedOpen(const Notification&) {
  // Not inside a wait for Ghostscript: the turn comes when the render is done.
  if (renderWaits_ > 0) {
    turnWaiting_ = true;
    return;
  }
  loadMatrix();
  // Done once per run: an earlier abort is cleared, and running_ makes runsModal answer true until
  // the queue is empty.
  if (!running_) {
    if (doesPreempt_) Scheduler::sharedInstance().suspendAllLocalEngines();
    panel_->show();
    panel_->raise();
    panel_->activateWindow();
    aborted_ = false;
    running_ = true;
  }
  panel_->show();
  panel_->raise();
  // The list is on screen before the file is read.
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);

  if (!openNames_.empty() && !aborted_) {
    const std::string path = openNames_.front();
    // The name leaves the queue before the file is opened, but its row stays until the next
    // loadMatrix: three names show three rows while the first is read, then two.
    openNames_.erase(openNames_.begin());
    openOne(path);
  }
  // An abort during openOne takes effect here: the remaining names are dropped and the run ends
  // below.
  if (aborted_) openNames_.clear();
  if (openNames_.empty()) {
    if (running_) {
      panel_->hide();
      running_ = false;
      if (doesPreempt_) Scheduler::sharedInstance().releaseSuspendedEngines();
      // With an empty queue this removes the last rows. The report follows when running_ is
      // already false, since an alert runs its own event loop, in which a new run may begin.
      loadMatrix();
      reportFailedOpens();
    }
  } else {
    callDelayedOpen();
  }
}

// Brings an already open document forward instead of reading it again. A lookup hook, when set,
// replaces the search in DocMgr.
void IOManager::openOne(const std::string& path) {
  try {
    std::shared_ptr<Document> open;
    if (hooks().lookup)
      open = hooks().lookup(path);
    else if (DocMgr* manager = DocMgr::sharedInstance())
      open = manager->documentWithAbsolutePath(path);
    if (open) {
      if (!open->documentViews().empty()) open->documentViews().front()->activate();
      return;
    }
    if (auto document = Document::initFromFile(path))
      notePartlyOpened(*document, path);
    else if (!aborted_)  // a file whose rendering the user aborted is not reported as failed
      failedOpens_.push_back(path);
  } catch (...) {
    // An exception counts as a failed open; let through, it would leave running_ set and the panel
    // up.
    failedOpens_.push_back(path);
  }
}

void IOManager::notePartlyOpened(const Document& document, const std::string& path) {
  const int opened = int(document.pureLayerSet().size());
  if (opened < BitmapImageRep::kMaxImages) return;  // only a full document can have been cut short
  // Were kMaxImages 100, a file of 150 images that opened 100 would be noted as 150 and 100; one
  // of exactly 100 is not noted.
  const int held = BitmapImageRep::imageCountOfFile(path);
  if (held > opened) partlyOpened_.push_back({path, held, opened});
}

// Shows one alert for each file opened in part, then a single one naming the failures together.
void IOManager::reportFailedOpens() {
  for (const PartlyOpened& p : partlyOpened_) {
    showAlert(localized("OpenPartly"),
              filledFormat(localized("OpenPartlyMsg"), {stringByAbbreviatingWithTildeInPath(p.path),
                                                        std::to_string(p.held), std::to_string(p.opened)}));
  }
  partlyOpened_.clear();
  if (failedOpens_.empty()) return;
  std::string names;
  for (const std::string& path : failedOpens_) names += (names.empty() ? "" : "\n") + stringByAbbreviatingWithTildeInPath(path);
  const bool one = failedOpens_.size() == 1;
  // Emptied before the alert, whose event loop may let another open add failures; the singular or
  // plural text is settled first, as it needs the count.
  failedOpens_.clear();
  std::string message = localized(one ? "OpenErrorMsg" : "OpenErrorsMsg");
  const auto at = message.find("%@");
  if (at != std::string::npos) message.replace(at, 2, names);
  showAlert(localized("OpenError"), message);
}

void IOManager::showAlert(const std::string& title, const std::string& message) {
  if (hooks().alert) return hooks().alert(title, message);
  // A message box needs a QApplication; without one the alert is dropped.
  if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return;
  QMessageBox box(QMessageBox::Warning, QString::fromStdString(title), QString::fromStdString(message));
  box.addButton(QString::fromStdString(localized("OK")), QMessageBox::AcceptRole);
  ModalDialogs::run(box);
}

void IOManager::alertFailure(const PlistValue& parameters) {
  // A save marked to fail silently gives neither beep nor alert.
  if (SaveParameters::intValue(parameters, SaveParameters::failsSilentlyKey) != 0) return;
  DocMgr::beep();
  std::string message = localized("SaveErrorMsg");
  const auto at = message.find("%@");
  if (at != std::string::npos)
    message.replace(at, 2, stringByAbbreviatingWithTildeInPath(parameters.objectForKey("OutputFileName").asString()));
  showAlert(localized("SaveError"), message);
}
