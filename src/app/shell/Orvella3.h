#pragma once
// The application object: the widget application, its own delegate. It
// brings every subsystem up in a fixed order behind the launch panel, runs
// the event loop so that an escaping exception never ends the program,
// takes files to open from the command line and from a second start, and
// takes the application down in a fixed order at quit. Every subsystem and
// the modules reach its services (active context, pasteboard, string table,
// expert mode, library folders) through Orvella3::application().
//
// Its categories live in files of their own: Orvella3+Public.cpp (the
// services), Orvella3+Paths.cpp, Orvella3+Prefs.cpp (global window state),
// Orvella3+Interaction.cpp (menu commands), Orvella3+MainMenu.cpp (the
// main interface file) and Orvella3+Instance.cpp (one instance per session).
#include <QApplication>
#include <QFont>
#include <QPointF>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class Document;
class Layer;
class DocumentQuery;
class LayerEnvironment;
class Pasteboard;
class Preferences;
class QAction;
class QMenu;
class QMenuBar;
class QSocketNotifier;
class QWidget;
class OBitmap;

// The platform's path separator, set by initialize(); paths are joined with it.
extern std::string pathSeparator;
// Set when the Quit command has passed its busy question.
extern bool terminating;
// The expert-mode flag behind isExpertMode().
extern bool __expert;

class Orvella3 : public QApplication {
  Q_OBJECT

 public:
  using StringTable = std::map<std::string, std::string>;

  // Once per process, before the application object exists: the settings
  // helpers on the standard defaults, the path separator, the crash handler
  // with its panel texts.
  static void initialize();
  // The main-thread channel, then the main interface file (menus).
  Orvella3(int& argc, char** argv);
  ~Orvella3() override;

  // The application object, or null when the process has another one.
  static Orvella3* application();

  // Launches (unless done) and runs the event loop until the application
  // quits; answers the exit status.
  int run();
  // The main interface file wakes (first thing of the launch): the colour
  // panel shows alpha.
  void awakeFromNib();
  // Both launch phases, once.
  void finishLaunching();
  bool isLaunched() const { return initialized_; }

  // Launch steps, also callable alone.
  void firstTimeSetup();
  void createPaths();
  void applicationWillFinishLaunching();
  void applicationDidFinishLaunching();

  // A file the desktop or a second start asks to open; always YES. Before
  // launching has finished it waits; action sets (".omx3", exactly) open in
  // an action-manager window, every other file as a document.
  bool openFile(const std::string& path);
  const std::vector<std::string>& filesToOpen() const { return toOpenFiles_; }

  // The Quit command: the busy question, the global state, the review of
  // unsaved documents; quits unless cancelled.
  void terminate();
  // The review of unsaved documents; NO cancels the quit.
  bool applicationShouldTerminate();
  void applicationWillTerminate();

  // Enabled state by the item's "tag" property (the shared menu tags).
  bool validateMenuItem(QAction* item);
  // Every tagged item of the menu and its submenus, by validateMenuItem.
  void validateMenu(QMenu* menu);

  // ---- Orvella3(Public), Orvella3(Private) ----
  // Nil once the main window is gone, before any other window is key.
  DocumentQuery* activeContext() const { return mainWindow_ ? context_ : nullptr; }
  // The main window changed: a document window becomes the context, any
  // other window none; either way "ContextSwitch" is announced once idle.
  void newMain(QWidget* window);
  void noMain();
  // A window became key. Only document windows and windows marked with the
  // "becomesMain" property (the document manager's panel) become main;
  // panels (inspectors, action sets, the menus) leave the main window as it
  // is, so commands and operations still reach its document. A main window
  // that was closed resigns.
  void keyWindowChanged(QWidget* window);
  // The main window, or nil.
  QWidget* mainWindow() const { return mainWindow_; }
  static bool canBecomeMain(const QWidget* window);
  Pasteboard& pasteboard();
  // The "Main" string table's text; a missing key is logged and answered.
  std::string localizedString(const std::string& key) const;
  const StringTable& stringTable() const { return stringTable_; }
  // The same lookup in any table (the panels keep copies of their own).
  static std::string localizedStringIn(const StringTable& table, const std::string& key);
  // The "Main" table of the application's resources; empty when missing.
  static StringTable mainStringTable();
  // The bitmap the pasteboard's TIFF or PostScript data gives, or nil.
  std::shared_ptr<OBitmap> bitmapFromPasteboard(Pasteboard& pasteboard);
  bool isExpertMode() const { return __expert; }
  void setExpertMode(bool flag) { __expert = flag; }
  // Helvetica at the size; below 6 points, at 10.
  static QFont baseFontOfSize(float size);
  QMenu* toolsMenu() const { return toolsMenu_; }
  QMenu* actionsMenu() const { return actionsMenu_; }
  QMenu* docMenu() const { return docMenu_; }
  QMenu* controlMenu() const { return controlMenu_; }
  QMenuBar* mainMenu() const { return menuBar_; }
  // A menu bar for a document window holding the main menus themselves
  // (nil before they exist).
  QMenuBar* makeMenuBar(QWidget* window);
  // Every menu item's state by its tag, as a menu does when it opens; the
  // key equivalents ask this first, so they find the items as up to date.
  void validateMenus();
  QWidget* menuWindow() const { return menuWindow_; }
  Preferences* preferences() const { return prefs_; }

  // ---- Orvella3(Paths): the user folder and the library folders in it ----
  static std::string pathPrefix();
  static std::string cataloguePath();
  static std::string brushPath();
  static std::string gradientPath();
  static std::string marqueePath();
  static std::string modulePath();
  static std::string texturePath();
  static std::string imagePath();
  static std::string previewPath();
  // The eight folders in launch order.
  static std::vector<std::string> libraryFolders();

  // ---- Orvella3(Prefs): global window state across launches ----
  void restoreGlobalPreferences();
  void rememberGlobalPreferences();

  // ---- Orvella3(Interaction): the application's menu commands ----
  void newDocument();
  void newFromPasteboard();
  void open();
  void openInspector();
  void openScheduler();
  void showPreferences();
  void copyright();
  void openOAM();
  void newOAM();
  // The active action-set window saved under a new name, from a save panel
  // in the folder of its set; nothing without an active window.
  void saveOAMAs();
  // The action finder's panel.
  void findOAM();
  void batchManager() {}
  // A second window on the main window's document, cascaded from it;
  // nothing when the main window is not a document window.
  void clone();
  // The active context's canvas shrunk to its layers and redisplayed.
  void minimizeCanvas();
  // A command of the Layer or Selection menu ("layerMarquee", "layerClear",
  // "layerGroup", "layerUngroup", "layerRemove", "layerDuplicate",
  // "marqueeGroup", "marqueeUngroup", "marqueeRemove", "marqueeDuplicate")
  // for the objects pane; false for any other name.
  bool objectsCommand(const std::string& name);
  // A new layer in the active context's document, from the New Layer
  // dialog, at newLayerAnchor of the layer to process.
  void newLayer();
  // The current layer's centre; without one the centre point sentinel, which
  // centres the new layer in the visible part of the active view.
  static QPointF newLayerAnchor(const Layer* current);

  // The event hook: every input event is announced ("EventSent"); Ctrl+1..9
  // opens the main inspector on that pane when none of its panels is open
  // and the pane exists, and then goes no further.
  bool takePaneShortcut(QEvent* event);
  void notifyEventSent(QEvent* event);

  // ---- Orvella3(Services): images sent by other applications ----
  // Offers the services on the session bus (once launching has finished).
  void registerServices();
  // Each answers an error text, empty on success: a new document named
  // "<ForeignDoc> - <n>"; a layer of the most recent document that has a
  // window (else a new document); the image processed by the operation
  // selected in the action-manager window, as TIFF.
  std::string newDocumentService(Pasteboard& pasteboard, std::string& name);
  std::string newLayerService(Pasteboard& pasteboard, std::string& name);
  std::string processDocumentService(Pasteboard& pasteboard, std::vector<uint8_t>& tiff);

  // ---- One instance per session ----
  // With another instance running on the session bus, hands it the files
  // and answers true: this process should end. Without a bus, false.
  static bool forwardToRunningInstance(const std::vector<std::string>& paths);
  // Serves "Orvella3" on the session bus: later starts pass their files here.
  void registerInstance();

  bool notify(QObject* receiver, QEvent* event) override;

 private:
  void buildMainMenu();  // Orvella3+MainMenu.cpp
  std::string foreignDocumentName();  // Orvella3+Services.cpp
  std::shared_ptr<Document> newServiceDocument(Pasteboard& pasteboard);
  // The lower layers ask the application through LayerEnvironment.
  void installEnvironment();
  void installQuitSignals();
  void loadStringTable();
  void runGuarded(const char* phase, const std::function<void()>& step);

  DocumentQuery* context_ = nullptr;  // not retained: the main window
  QPointer<QWidget> mainWindow_;
  std::unique_ptr<LayerEnvironment> environment_;  // installed while the application lives
  StringTable stringTable_;
  Preferences* prefs_ = nullptr;  // not owned: lives as long as the process
  QMenuBar* menuBar_ = nullptr;
  QWidget* menuWindow_ = nullptr;
  QMenu* docMenu_ = nullptr;
  QMenu* controlMenu_ = nullptr;
  QMenu* toolsMenu_ = nullptr;
  QMenu* actionsMenu_ = nullptr;
  QAction* cloneItem_ = nullptr;
  QAction* daemonItem_ = nullptr;
  QSocketNotifier* quitSignals_ = nullptr;
  std::vector<std::string> toOpenFiles_;
  std::optional<std::string> openFolder_;  // the action-set panels' folders, this run only
  std::optional<std::string> newFolder_;
  bool initialized_ = false;
  bool launching_ = false;
  bool quitting_ = false;
};
