/*
 * Brings the application up, passes events on and takes it down again. initialize() prepares
 * settings and error texts, the constructor builds what the menus need and then the menus, and
 * run() goes through two launch phases before it enters the event loop. Files that arrive early
 * wait in toOpenFiles_ until the second phase sets initialized_. Subsystems above this layer are
 * called through the slots of Orvella3Hooks, which are tested first, so an unfilled one is passed
 * over. terminate() reverses the launch: state is stored, documents are reviewed, and only then
 * does the loop end.
 */
#include "app/shell/Orvella3.h"

#include <QAction>
#include <QColorDialog>
#include <QEvent>
#include <QKeyEvent>
#include <QLoggingCategory>
#include <QMenu>

#include <functional>
#include <QTimer>
#include <QWindow>

#include <exception>
#include <filesystem>

#include "app/documents/DocMgr.h"
#include "app/shell/HVLauncher.h"
#include "app/shell/LibraryArchive.h"
#include "app/shell/Orvella3Hooks.h"
#include "ui/inspectors/SelectionInspector.h"
#include "app/shell/Preferences.h"
#include "engine/jobs/MainThread.h"
#include "engine/jobs/Scheduler.h"
#include "engine/modules/BundleInfo.h"
#include "engine/modules/BundleManager.h"
#include "kit/HVDefaults.h"
#include "kit/HVError.h"
#include "kit/HVException.h"
#include "kit/HVFileManager.h"
#include "kit/StringPaths.h"
#include "document/documents/Document.h"
#include "document/documents/DocumentQuery.h"
#include "document/layers/LayerEnvironment.h"
#include "document/objects/GroupPasteboardSupport.h"
#include "platform/Bundle.h"
#include "platform/PropertyList.h"
#include "platform/SharedColorPanel.h"
#include "ui/window/DocWindow.h"

Q_DECLARE_LOGGING_CATEGORY(lcLaunch)

std::string pathSeparator = HVFileManager::pathSeparator();
// True from the moment terminate() passes the busy question; it goes back to false when the review
// cancels the quit, so it can be true while the program still lives on.
bool terminating = false;
bool __expert = false;

namespace {

const char* const kSupportAddress = "support@hollvane.example";

QString text(const Orvella3& app, const char* key) { return QString::fromStdString(app.localizedString(key)); }

}  // namespace

// The object is made on first use, so a static registration in another source file can fill a slot
// whatever the order in which the files' statics are initialized.
Orvella3Hooks& Orvella3Hooks::shared() {
  static auto* hooks = new Orvella3Hooks;  // never freed: filled by static registrations
  return *hooks;
}

void Orvella3::initialize() {
  static bool done = false;
  if (done) return;
  done = true;
  HVInitDefaults();
  pathSeparator = HVFileManager::pathSeparator();
  // The platform's image loading makes OBitmaps already (OBitmap's own
  // loaders); there is no separate image-representation registry to join.
  HVError::setExceptionMessages(
      "Program Exception",
      std::string("An exception was raised. A program backtrace can be found in the console output. "
                  "You may be able to continue, but the program may be unstable. Please send the backtrace "
                  "with a description of what you were doing to ") +
          kSupportAddress + ".",
      "Continue");
  HVError::setupUnlessKernel500();
}

Orvella3::Orvella3(int& argc, char** argv) : QApplication(argc, argv) {
  setApplicationName(QStringLiteral("Orvella3"));
  setOrganizationName(QStringLiteral("Hollvane"));
  setDesktopFileName(QStringLiteral("Orvella3"));
  // The channel exists before any worker thread can.
  MainThread::sharedInstance();
  // Only terminate() may end the program: document windows come and go, and closing the last one
  // must not bypass the review.
  setQuitOnLastWindowClosed(false);
  // Read once, now: the menus and every launch step need their texts.
  loadStringTable();
  installEnvironment();
  // Needs the string table for its titles. It also tests the hooks as it makes the items, so a
  // hook filled after construction leaves its item disabled and without a tag.
  buildMainMenu();
  installQuitSignals();
}

Orvella3::~Orvella3() {
  delete menuWindow_;  // a top-level window: nothing else owns it
  // environment_ is destroyed after this body has run; uninstalling it first keeps the lower
  // layers from holding a pointer to a dead object.
  LayerEnvironment::install(nullptr);
}

Orvella3* Orvella3::application() { return qobject_cast<Orvella3*>(QCoreApplication::instance()); }

// An exception abandons the rest of its own step only; what the step had done stays done. In
// "SetPrefs", for example, a throw from the document client also skips the scheduler's
// registration, but "RegBundles" still runs.
void Orvella3::runGuarded(const char* phase, const std::function<void()>& step) {
  // The launch goes on; the crash reporter's log says what was skipped.
  try {
    step();
  } catch (const std::exception& exception) {
    HVError::dumpBacktrace((std::string("Launch step ") + phase + " skipped: " + exception.what()).c_str());
  } catch (...) {
    HVError::dumpBacktrace((std::string("Launch step ") + phase + " skipped: an unknown exception").c_str());
  }
}

void Orvella3::loadStringTable() { stringTable_ = mainStringTable(); }

// The first phase: settings and folders, then preferences, then modules, since each stage uses
// what the one before has stored or unpacked.
void Orvella3::applicationWillFinishLaunching() {
  HVLauncher& launcher = HVLauncher::sharedInstance();
  launcher.setWillHaveSteps(13);
  launcher.showPanel();
  // Must precede "SetPrefs", which reads the expertMode default that this question stores.
  firstTimeSetup();
  launcher.nextStepWithTitle(text(*this, "CheckDirs"));
  createPaths();
  GroupPasteboardSupport::removeStaleTemporaryDirectories();  // of a run that did not end

  Orvella3Hooks& hooks = Orvella3Hooks::shared();
  runGuarded("SetPrefs", [&] {
    launcher.nextStepWithTitle(text(*this, "SetPrefs"));
    // Assigned inside the guarded step, so prefs_ stays null if this throws; the later uses test
    // it for that reason.
    prefs_ = &Preferences::sharedInstance();
    // The file client comes first: it applies "expertMode", which every
    // later client (and the logger test) then sees.
    if (hooks.ioManagerPrefs) {
      if (PreferencesClient* client = hooks.ioManagerPrefs()) client->registerWithInspector(*prefs_);
    } else {
      // Without a file client nobody else applies the stored flag, and the logger test below
      // depends on it.
      setExpertMode(HVBoolForKey("expertMode"));
    }
    if (hooks.docPrefs)
      if (PreferencesClient* client = hooks.docPrefs()) client->registerWithInspector(*prefs_);
    if (hooks.oamPrefs)
      if (PreferencesClient* client = hooks.oamPrefs()) client->registerWithInspector(*prefs_);
    Scheduler::sharedInstance().registerWithInspector(*prefs_);
    if (isExpertMode() && hooks.logger)
      if (PreferencesClient* client = hooks.logger()) client->registerWithInspector(*prefs_);
    // The watched-folder command is not offered.
    if (controlMenu_ && daemonItem_) controlMenu_->removeAction(daemonItem_);
  });

  runGuarded("RegBundles", [&] {
    BundleManager& modules = BundleManager::sharedInstance();
    launcher.nextStepWithTitle(text(*this, "IdentBundles"));
    modules.identifyBundles();
    launcher.nextStepWithTitle(text(*this, "RegBundles"));
    // The menus are handed over before registration and tagged after it, because the operations'
    // items must exist by then.
    modules.setMenus(actionsMenu_, toolsMenu_);
    modules.setStepCallback([&launcher] { launcher.nextStep(); });
    modules.registerBundles();
    // Every operation works on the document in front: validated by tag 100.
    std::function<void(QMenu*)> tagOperations = [&tagOperations](QMenu* menu) {
      if (!menu) return;
      // Submenus are walked recursively. Only items carrying data get the tag; one without data,
      // such as a placeholder, stays untagged and validation keeps its state.
      for (QAction* item : menu->actions()) {
        if (item->menu()) tagOperations(item->menu());
        else if (item->data().isValid()) item->setProperty("tag", 100);
      }
    };
    tagOperations(actionsMenu_);
    tagOperations(toolsMenu_);
    for (const auto& module : modules.bundles()) qCInfo(lcLaunch, "module %s", module->description().c_str());
  });
}

// The flag that suppresses the question is written last, so a setup broken off halfway is asked
// again at the next launch.
void Orvella3::firstTimeSetup() {
  if (HVBoolForKey("FirstTimeSetup")) return;
  const int answer = MainThread::sharedInstance().runAlertPanel(
      localizedString("FirstTimeSetup1"), localizedString("FirstTimeSetup2"), localizedString("NoviceSetup"),
      localizedString("ExpertSetup"), "");
  // The first button, novice, answers 1; every other answer counts as expert. Answer 1 thus stores
  // expertMode false and selects Basic.omx3.
  const bool expert = answer != 1;
  HVRegisterBool("expertMode", expert);
  const std::string set = expert ? "Expert.omx3" : "Basic.omx3";
  // The set need not exist yet: createPaths() runs afterwards and may unpack the catalogue folder.
  // The path is stored as the single element of an array, in property list text.
  PlistValue::Array sets{PlistValue(stringByAbbreviatingWithTildeInPath(cataloguePath() + pathSeparator + set))};
  HVRegisterString("AutoloadOams", PropertyList::toText(PlistValue(std::move(sets))));
  HVRegisterBool("FirstTimeSetup", true);
}

void Orvella3::createPaths() {
  HVFileManager& files = HVFileManager::defaultManager();
  const std::string prefix = pathPrefix();
  if (!files.fileExistsAtPath(prefix)) files.createDirectoriesAtPath(prefix);
  bool first = true;
  for (const std::string& folder : libraryFolders()) {
    std::error_code ec;
    // The link itself is examined, not its target, so a folder replaced by a dangling link counts
    // as present and is left alone. A status that cannot be read is not not_found either, so
    // nothing is unpacked over it.
    if (std::filesystem::symlink_status(folder, ec).type() == std::filesystem::file_type::not_found) {
      const std::string name = std::filesystem::path(folder).filename().string();
      // The archive is named after the folder's last path component: Brushes is unpacked from
      // Brushes.tar into the user folder.
      auto archive = Bundle::mainBundle().pathForResource(name, "tar");
      // A folder whose archive is missing stays absent; readers find nothing there.
      if (archive) {
        qCInfo(lcLaunch, "unpacking %s", name.c_str());
        if (auto failure = unpackLibraryFolder(*archive, prefix, name)) {
          qWarning("The library folder %s was not created: %s", name.c_str(), failure->c_str());
          std::string message = localizedString("UnpackFailed2");
          // The placeholder is two characters long; a text without it is shown unchanged.
          if (auto at = message.find("%@"); at != std::string::npos) message.replace(at, 2, folder);
          MainThread::sharedInstance().runAlertPanel(localizedString("UnpackFailed1"), message,
                                                     localizedString("OK"), "", "");
        }
      }
    }
    // All the folders together advance the launch panel by one step, taken once the first has been
    // dealt with.
    if (first) {
      HVLauncher::sharedInstance().nextStep();
      first = false;
    }
  }
}

void Orvella3::applicationDidFinishLaunching() {
  // Connected only in the second phase, so focus changes during the first do not alter the main
  // window. The active widget window is asked for, since the signal delivers a QWindow.
  connect(this, &QGuiApplication::focusWindowChanged, this, [this](QWindow*) { keyWindowChanged(activeWindow()); });
  Orvella3Hooks& hooks = Orvella3Hooks::shared();
  HVLauncher& launcher = HVLauncher::sharedInstance();
  launcher.nextStepWithTitle(text(*this, "RegInsp"));
  if (hooks.createMainInspector) runGuarded("RegInsp", hooks.createMainInspector);
  launcher.nextStepWithTitle(text(*this, "RegOam"));
  if (hooks.autolaunchOAMs && hooks.openActionSet) {
    // One guard covers the whole list: a set that throws also skips those after it.
    runGuarded("RegOam", [&] {
      for (const std::string& path : hooks.autolaunchOAMs()) hooks.openActionSet(path);
    });
  }
  if (hooks.readActionHistory) hooks.readActionHistory(cataloguePath() + pathSeparator + "ActionHistory");
  launcher.nextStepWithTitle(text(*this, "DoneLaunch"));
  // Comes after the main inspector's creation, because restoring may open the inspector or
  // recreate its panels.
  restoreGlobalPreferences();
  if (prefs_) prefs_->finishSetup();
  if (DocMgr* manager = DocMgr::sharedInstance()) manager->applicationDidLaunch();
  if (menuWindow_) menuWindow_->show();
  if (hooks.registerServices) runGuarded("Services", hooks.registerServices);
  registerInstance();
  // Must be set before the waiting files are opened, or openFile() would only queue them again.
  initialized_ = true;
  std::vector<std::string> waiting;
  // Emptying the member first leaves the loop a list of its own that no call to openFile() can
  // change.
  waiting.swap(toOpenFiles_);
  for (const std::string& path : waiting) openFile(path);
  QTimer::singleShot(2000, this, [] { HVLauncher::sharedInstance().closePanel(); });
}

void Orvella3::awakeFromNib() { SharedColorPanel::panel().setOption(QColorDialog::ShowAlphaChannel, true); }

void Orvella3::finishLaunching() {
  // launching_ turns away a call made during the launch, initialized_ one made after it.
  if (launching_ || initialized_) return;
  launching_ = true;
  awakeFromNib();
  applicationWillFinishLaunching();
  applicationDidFinishLaunching();
  launching_ = false;
}

int Orvella3::run() {
  finishLaunching();
  // An exception that escapes a delivery is reported in notify() and the
  // loop goes on; this catches what escapes the loop itself.
  for (;;) {
    try {
      // A normal return from the loop ends run() with its exit status; after a reported exception
      // the for loop enters exec() again.
      return exec();
    } catch (const std::exception& exception) {
      HVError::reportException(exception);
    } catch (...) {
      reportCurrentException();
    }
  }
}

bool Orvella3::notify(QObject* receiver, QEvent* event) {
  return HVError::runReporting([&] {
    // Only events from the window system are announced, not those the program posts or sends
    // itself. This comes before the pane shortcut, so a key consumed there has still been
    // announced.
    if (event->spontaneous()) notifyEventSent(event);
    if (takePaneShortcut(event)) return true;
    // A key with Control may be a menu's key equivalent: its item's state
    // is brought up to date before the shortcuts look at it.
    if (event->type() == QEvent::ShortcutOverride &&
        (static_cast<QKeyEvent*>(event)->modifiers() & Qt::ControlModifier))
      validateMenus();
    return QApplication::notify(receiver, event);
  });
}

bool Orvella3::openFile(const std::string& path) {
  if (!initialized_) {
    // Answers true although nothing is open yet; applicationDidFinishLaunching() passes the path
    // in again.
    toOpenFiles_.push_back(path);
    return true;
  }
  Orvella3Hooks& hooks = Orvella3Hooks::shared();
  if (lowercasePathExtension(path) == "omx3") {
    if (hooks.openActionSet) hooks.openActionSet(path);
  } else if (hooks.openDocuments) {
    hooks.openDocuments({path});
  } else {
    qWarning("Cannot open %s: documents cannot be opened yet", path.c_str());
  }
  return true;
}

// The quit can be called off at two points, the busy question and the review. Nothing has changed
// before the first; after the second, terminating and the window releasing are put back.
void Orvella3::terminate() {
  if (quitting_) return;
  if (Scheduler::sharedInstance().isBusy()) {
    const int answer = MainThread::sharedInstance().runAlertPanel(localizedString("ProcBusy1"),
                                                                  localizedString("ProcBusy2"),
                                                                  localizedString("QuitAnyway"),
                                                                  localizedString("DontQuit"), "");
    if (answer != 1) return;
  }
  terminating = true;
  rememberGlobalPreferences();
  Orvella3Hooks& hooks = Orvella3Hooks::shared();
  // Stopped before the document manager and the review do their work, and resumed only if the quit
  // is cancelled.
  DocWindow::stopReleasing();
  if (hooks.docMgrTerminate) hooks.docMgrTerminate();
  if (!applicationShouldTerminate()) {
    // Cancelled: everything goes on as before the command (the review has
    // the document manager observe again).
    terminating = false;
    DocWindow::resumeReleasing();
    return;
  }
  // Set before the teardown, so that a Quit command arriving from here on returns at the top. The
  // exit below is QCoreApplication's, which makes exec() return 0 to run() rather than ending the
  // process on the spot.
  quitting_ = true;
  applicationWillTerminate();
  // Straight out of the loop: quit() would first ask every window to close,
  // and the menu window answers that with this command.
  exit(0);
}

bool Orvella3::applicationShouldTerminate() {
  Orvella3Hooks& hooks = Orvella3Hooks::shared();
  // With no review hook there is nothing to ask, and the quit proceeds.
  const bool quit = hooks.reviewUnsavedForQuit ? hooks.reviewUnsavedForQuit(localizedString("QuitUnsaved")) : true;
  if (quit) {
    // Action managers close only after the user has agreed, so a cancelled quit keeps them open.
    if (hooks.closeAllActionManagers) hooks.closeAllActionManagers();
    HVFlushDefaults();
  }
  return quit;
}

void Orvella3::applicationWillTerminate() {
  Orvella3Hooks& hooks = Orvella3Hooks::shared();
  // The same path that applicationDidFinishLaunching() reads the history from.
  if (hooks.writeActionHistory) hooks.writeActionHistory(cataloguePath() + pathSeparator + "ActionHistory");
  // After the review no document is edited: this asks nothing.
  if (hooks.closeAllDocuments) hooks.closeAllDocuments();
  if (prefs_) prefs_->terminate();
  // A second flush, after the one in applicationShouldTerminate(), takes in whatever was
  // registered while documents and preferences were closing.
  HVFlushDefaults();
}

bool Orvella3::validateMenuItem(QAction* item) {
  if (!item) return false;
  bool ok = false;
  const int tag = item->property("tag").toInt(&ok);
  // An item without a readable tag keeps its state, which is how items made without a command stay
  // disabled.
  if (!ok) return item->isEnabled();
  Orvella3Hooks& hooks = Orvella3Hooks::shared();
  switch (tag) {
    case -1:
    case 0:
      return true;
    case 17:
      return hooks.canInitFromPasteboard && hooks.canInitFromPasteboard();
    case 100:
      return activeContext() != nullptr;
    case 200:
      // Stricter than 100: the document must also exist and be idle. While it is busy, Copy (100)
      // stays enabled but Cut and Paste (200) do not.
      return activeContext() && activeContext()->document() && activeContext()->document()->isIdle();
    case 11:
      return SelectionInspector::sharedInstance().canGroupLayers();
    case 12:
      return SelectionInspector::sharedInstance().canUngroupLayers();
    case 13:
      return SelectionInspector::sharedInstance().hasLayerSelection();
    case 14:
      return SelectionInspector::sharedInstance().canGroupMarquees();
    case 15:
      return SelectionInspector::sharedInstance().canUngroupMarquees();
    case 16:
      return SelectionInspector::sharedInstance().hasMarqueeSelection();
    default:
      // Tags unknown here, such as 201 for Undo, keep their state; validateMenu() lets the
      // document manager's answer take precedence when there is one.
      return item->isEnabled();
  }
}
