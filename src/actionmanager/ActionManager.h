#pragma once
// The window of one action set and its controller: a column browser of the
// set's entries with a file view and preview beside it, the shelf above,
// the action history at the left, the command buttons and the run controls
// (compositing, channel filter, intensity, run and run as mask).
//
// The class keeps the open windows in the order they were opened; the
// first is the active manager, whatever window is key. Each window owns
// the tree of its set (ActionTree) and goes through it for every disk
// access. Main thread only.
#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "actionmanager/AMBrowser.h"
#include "actionmanager/ObjMgrEntry.h"

class ActionData;
class ActionEntry;
class ActionShelf;
class ActionTree;
class EngineData;
class EngineEntry;
class FileView;
class MatrixCallButton;
class ObjMgrDirectory;
class QAbstractItemView;
class QFrame;
class QLabel;
class QuickPreView;
class QLineEdit;
class QPushButton;
class QSlider;
class QSplitter;
class QToolButton;
class QWidget;
class ChoiceMatrix;

class ActionManager : public QObject {
  Q_OBJECT

 public:
  // One shelf row, in points.
  static constexpr int kShelfRowHeight = 42;
  // The history browser is hidden below this width.
  static constexpr int kMinHistoryWidth = 64;
  // The window's size when its saved frame cannot be used.
  static constexpr int kFallbackWidth = 500, kFallbackHeight = 250;

  // Registers the file types of every entry kind, once.
  static void initialize();
  static const std::vector<ActionManager*>& instances();
  // The earliest opened window still open; nil when none.
  static ActionManager* activeManager();
  // The open window on the set (its path compared in "~" form) brought to
  // the front, else a new window on it.
  static ActionManager* managerWithActionsInPath(const std::string& path);
  // A fresh set: the windows on the path close and the set folder is
  // deleted (only an action-set folder, after the user confirms; else a
  // beep and nothing is deleted), then a new window opens on the path.
  static ActionManager* newManagerWithActionsInPath(const std::string& path);
  static void reloadAllBrowsers();
  // Last opened first.
  static void closeAll();

  // Asks before a set folder is deleted; the default shows an alert.
  static void setDeleteConfirmation(std::function<bool(const std::string& path)> confirm);

  explicit ActionManager(const std::string& path);  // initWithActionsInPath
  ~ActionManager() override;

  const std::string& rootPath() const { return rootPath_; }
  ActionTree& tree() { return *root_; }
  QWidget* window() const { return panel_; }

  void loadShelf();
  // Writes the set (every entry when fullCopy) and its shelf file at the
  // path and works on it from then on. NO when the shelf could not be
  // written; the failure is shown in an alert.
  bool saveToPath(const std::string& path, bool fullCopy = true);
  // Writes the shelf file, leaves the list and goes away at the end of the event.
  void close();

  // Keeps the panes in whole shelf rows and the history at its width.
  void resizeShelfSplitView();
  void resizeHistorySplitView();
  // The divider limits: 0 to the answer.
  int maxShelfDividerPosition() const;
  int maxHistoryDividerPosition() const;

  // The pure arithmetic of the two layouts, for the window and its tests:
  // (shelf, lower pane) heights for a split view of height h, and
  // (history, main block) widths for one of width w.
  static std::pair<int, int> shelfSplit(int h, int visibleRows, int divider, int componentsHeight);
  static std::pair<int, int> historySplit(int w, int historyWidth, int divider, int minimumWidth);

  void enableButtons();
  // Selects the entry the history item was run from, when this set has an
  // engine or action entry with loaded data at that path.
  void historyPressed(const EngineData& item);

  // --- ActionManager(Tree) ---
  bool hasSelection() const;
  bool hasSingleSelection() const;
  std::shared_ptr<ObjMgrEntry> entryNamed(const std::string& fullPath) const;
  std::string fileNameForObjectEntry(const ObjMgrEntry* entry) const;
  std::shared_ptr<ObjMgrEntry> branchWithSelection() const;
  ObjMgrEntryList selectedEntries() const;
  std::shared_ptr<ObjMgrEntry> selectedEntry() const;
  std::shared_ptr<ActionEntry> selectedAction() const;
  std::shared_ptr<EngineEntry> selectedEngine() const;
  std::shared_ptr<ObjMgrEntry> selectedDirectory() const;
  std::shared_ptr<ObjMgrEntry> directoryInColumn(int column) const;
  static int columnOfEntry(const ObjMgrEntry* entry);
  void selectEntries(const ObjMgrEntryList& entries);
  // A copy of the single selected action's data with the window's
  // compositing, filtering and intensity; nil otherwise.
  std::shared_ptr<ActionData> selectedActionData();
  // A copy of the single selected engine or action entry's data as stored.
  std::shared_ptr<EngineData> selectedEngineData();

  // --- editing commands ---
  void newAction();
  // A new action in the selected folder: a pseudo-folder of the loaded
  // modules, in memory until a module is picked.
  void newActionNamed(const std::string& name);
  // The new action holding the selected module leaf becomes an action entry.
  void assignFamily();
  void redefine();
  void newDirectory();
  // The entry at the browser's path takes the name field's text; a beep for
  // an empty name or one a sibling has.
  void rename();
  void duplicate();
  void remove();
  void inspect();
  // The browser's double click.
  void pressed2();
  // Posts "DeleteAction" first; YES when every entry was deleted.
  bool removeEntries(const ObjMgrEntryList& entries);
  // Copies of the files in the folder under unique names; the answer holds
  // the provisional entry of every registered file, copied or not.
  ObjMgrEntryList mergeFiles(const std::vector<std::string>& paths, const std::shared_ptr<ObjMgrDirectory>& folder);
  bool copyFiles(const std::vector<std::string>& paths, int column);
  bool copyFiles(const std::vector<std::string>& paths, const std::shared_ptr<ObjMgrDirectory>& folder);
  // Copies merged with the merge preference and written; the copies selected.
  bool copyEntries(const ObjMgrEntryList& entries, int column);
  bool copyEntries(const ObjMgrEntryList& entries, const std::shared_ptr<ObjMgrDirectory>& folder, bool select = false);
  // The owner's entries at the full paths copied here, then deleted where
  // their copy exists.
  bool moveEntries(const std::vector<std::string>& paths, int column, ActionManager* owner);
  bool moveEntries(const std::vector<std::string>& paths, const std::shared_ptr<ObjMgrDirectory>& folder,
                   ActionManager* owner);
  // NO when the folder is one of the entries or lies below one.
  bool canMoveEntries(const std::vector<std::string>& paths, const ObjMgrEntry* folder) const;

  // --- ActionManager(Tools) ---
  static void setCreatesNested(bool nested);
  static bool createsNested();
  // Fills a new action with the loaded action modules, grouped by category
  // with a folder of all modules when nested.
  static void assignAvailableModulesToEntry(const std::shared_ptr<ObjMgrDirectory>& pseudo);
  // Each entry and everything below it reads its file.
  void recLoadEntries(const ObjMgrEntryList& entries);
  static ActionManager* managerWithEntry(const ObjMgrEntry* entry);
  // The lazy loading of entry data: the window holding the entry reads it.
  static void assignDataToEntry(ObjMgrEntry* entry);
  static void flushDataFromEntry(ObjMgrEntry* entry);
  // One entry's icon; the image "Multiple" for several.
  QImage imageForEntries(const ObjMgrEntryList& entries);

  // --- run controls and selection display ---
  void pressed1();
  void notifyActionSelected();
  void compChanged();
  void filterChanged();
  void intensityChanged(int value);
  // Every window's intensity becomes n × 10 percent.
  static void setIntensity(int n);
  // nil for nil; ActionData: a copy with the window's settings; other data as it is.
  std::shared_ptr<EngineData> dataWithCurrentSelection(const std::shared_ptr<EngineData>& data);
  void run();
  void runMask();

  // Outlets, for the window's own parts and its tests.
  AMBrowser* browser() const { return browser_; }
  FileView* fileView() const { return fileView_; }
  ActionShelf* shelf() const { return shelf_; }
  QSplitter* shelfSplitView() const { return shelfSplitView_; }
  QSplitter* historySplitView() const { return historySplitView_; }
  QAbstractItemView* historyBrowser() const { return historyBrowser_; }
  QWidget* mainBlock() const { return mainBlock_; }
  QWidget* components() const { return components_; }
  QWidget* compBox() const { return compBox_; }
  QWidget* applyBlock() const { return applyBlock_; }
  QPushButton* applyButton() const { return applyButton_; }
  QPushButton* applyMask() const { return applyMask_; }
  QPushButton* newActionButton() const { return newAction_; }
  QPushButton* newFolderButton() const { return newFolder_; }
  QPushButton* duplicateButton() const { return duplicate_; }
  QPushButton* recycleButton() const { return recycle_; }
  QPushButton* inspectButton() const { return inspect_; }
  QLineEdit* actionName() const { return actionName_; }
  QuickPreView* preView() const { return preView_; }
  MatrixCallButton* comp() const { return comp_; }
  MatrixCallButton* filter() const { return filter_; }
  QSlider* intSlider() const { return intSlider_; }
  QLineEdit* intField() const { return intField_; }
  const std::shared_ptr<ActionData>& lastData() const { return lastData_; }

 private:
  class Panel;
  void buildWindow();
  // The rows of a browser column: the children of the folder it lists,
  // their data loaded.
  std::vector<AMBrowser::Cell> createRowsForColumn(int column, const std::string& folderPath);
  void showControl(QWidget* control, QWidget* home, bool shown);
  // Hands the data to the document manager, which runs it on the selected
  // documents; a beep when there is none.
  static void runDispatch(const std::shared_ptr<EngineData>& data, bool mask);
  std::string frameString() const;
  void selectNameField();
  void bringToFront();
  // One file copied into the folder under a unique name; the provisional
  // entry (nil for an unregistered file), `copied` whether the copy exists.
  std::shared_ptr<ObjMgrEntry> mergeFile(const std::string& path, const std::shared_ptr<ObjMgrDirectory>& folder,
                                         bool* copied);
  // The paths that may be copied into the folder: registered, and neither
  // the folder nor one that holds it.
  std::vector<std::string> filesToCopy(const std::vector<std::string>& paths, const ObjMgrDirectory& folder) const;
  bool setFrameFromString(const std::string& frame);

  std::string rootPath_;
  std::unique_ptr<ActionTree> root_;
  std::shared_ptr<ActionData> lastData_;
  bool closed_ = false;

  QPointer<QWidget> panel_;
  QWidget* mainBlock_ = nullptr;
  QSplitter* shelfSplitView_ = nullptr;
  QSplitter* historySplitView_ = nullptr;
  QAbstractItemView* historyBrowser_ = nullptr;
  AMBrowser* browser_ = nullptr;
  QLineEdit* actionName_ = nullptr;
  QToolButton* actionPulldown_ = nullptr;
  FileView* fileView_ = nullptr;
  QuickPreView* preView_ = nullptr;
  ActionShelf* shelf_ = nullptr;
  QPushButton* applyButton_ = nullptr;
  QPushButton* applyMask_ = nullptr;
  QWidget* applyBlock_ = nullptr;
  QPushButton* newAction_ = nullptr;
  QPushButton* newFolder_ = nullptr;
  QPushButton* duplicate_ = nullptr;
  QPushButton* recycle_ = nullptr;
  QPushButton* inspect_ = nullptr;
  QWidget* components_ = nullptr;
  QWidget* compBox_ = nullptr;
  MatrixCallButton* comp_ = nullptr;
  MatrixCallButton* filter_ = nullptr;
  ChoiceMatrix* compMatrix_ = nullptr;
  ChoiceMatrix* filterMatrix_ = nullptr;
  QSlider* intSlider_ = nullptr;
  QLineEdit* intField_ = nullptr;
};
