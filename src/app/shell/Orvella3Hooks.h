#pragma once
// What the application object asks of the document manager, the file
// manager, the document windows and the action manager. Each of those
// classes fills its entries when it starts up (a static registration in its
// own source); the application skips an empty entry, so it runs with
// whatever is built.
#include <functional>
#include <optional>
#include <string>
#include <vector>

class PreferencesClient;
class QMenu;

struct Orvella3Hooks {
  static Orvella3Hooks& shared();

  // Preference clients that register at launch, in this order, around the
  // scheduler: file I/O (IOManager), document (DocPrefs), action manager
  // (OAMPrefs); the logger only in expert mode.
  std::function<PreferencesClient*()> ioManagerPrefs;
  std::function<PreferencesClient*()> docPrefs;
  std::function<PreferencesClient*()> oamPrefs;
  std::function<PreferencesClient*()> logger;

  // IOManager: openDocuments: with the paths; runOpenPanel.
  std::function<void(const std::vector<std::string>&)> openDocuments;
  std::function<void()> runOpenPanel;

  // DocMgr: terminate (stop observing, remember the panel); the review of
  // unsaved documents at quit, which answers whether to quit (a cancelled
  // review leaves the manager observing again); closeAll (last to first).
  std::function<void()> docMgrTerminate;
  std::function<bool(const std::string& title)> reviewUnsavedForQuit;
  std::function<void()> closeAllDocuments;
  // NewDocument: the New Document dialog and a document from the pasteboard;
  // whether the pasteboard can give one (menu tag 17).
  std::function<void()> newDocument;
  std::function<void()> newDocumentFromPasteboard;
  std::function<bool()> canInitFromPasteboard;

  // ActionManager: managerWithActionsInPath:, closeAll; OAMPrefs
  // autolaunchOAMs; the action history (EHBrowser setupFromFile: and
  // archiveToFile:).
  std::function<void(const std::string& path)> openActionSet;
  std::function<void()> closeAllActionManagers;
  std::function<std::vector<std::string>()> autolaunchOAMs;
  std::function<void(const std::string& path)> readActionHistory;
  std::function<void(const std::string& path)> writeActionHistory;
  // ActionManager: the set path of +activeManager (nullopt without one), and
  // saving that manager to a new path (saveToPath:); the action finder's
  // panel (+[ActionFinder sharedInstance] openPanel).
  std::function<std::optional<std::string>()> activeActionSetPath;
  std::function<bool(const std::string& path)> saveActiveActionSet;
  std::function<void()> openActionFinder;

  // The Services provider registers (once launching has finished).
  std::function<void()> registerServices;

  // The main inspector: created when launching has finished, with every
  // pane registered in order; opening a panel on the first launch.
  std::function<void()> createMainInspector;
  std::function<void()> openInspector;
  // From the second launch on: the inspector panels of the last run come
  // back ("InspectorSettings"); at quit their layout is stored.
  std::function<void()> recreateInspectorState;
  // Ctrl+digit: the main inspector's number of panes, whether one of its
  // panels is open, and opening a panel on a pane (index from 0).
  std::function<int()> inspectorPaneCount;
  std::function<bool()> inspectorIsDetached;
  std::function<void(int index)> activateInspectorWithIndex;
  std::function<void()> rememberInspectorState;

  // The document commands (save, revert, close, undo, ... and those of the
  // windows) by name, and their validation by tag (nullopt: the item keeps
  // its state).
  std::function<void(const std::string& command)> documentCommand;
  std::function<std::optional<bool>(int tag)> validateDocumentItem;
};
