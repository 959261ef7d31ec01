/*
 * Runs an action set's window from construction to closing: builds the widgets, ties them to the
 * set's tree, restores and saves the layout and fills the browser. The constructor registers the
 * manager, builds the window, opens the ActionTree, wires the browser to it and then restores the
 * shelf file. From then on the browser's path is the shared state from which selections, buttons
 * and menu items are worked out. close() saves, takes the manager off the list and defers its
 * deletion, so code that closes managers while walking the list must allow for it to shrink.
 */
#include "actionmanager/ActionManager.h"

#include <QApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QResizeEvent>
#include <QSlider>
#include <QSplitter>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <filesystem>

#include "actionmanager/AMBrowser.h"
#include "actionmanager/AMBrowserMatrix.h"
#include "actionmanager/ActionEntry.h"
#include "actionmanager/ActionFinder.h"
#include "actionmanager/ActionShelf.h"
#include "actionmanager/ShelfSplitView.h"
#include "actionmanager/ActionTree.h"
#include "actionmanager/BundleEntry.h"
#include "actionmanager/ChoiceMatrix.h"
#include "actionmanager/EHBrowser.h"
#include "actionmanager/FileView.h"
#include "actionmanager/LayerEntry.h"
#include "actionmanager/MarqueeEntry.h"
#include "actionmanager/MatrixCallButton.h"
#include "actionmanager/QuickPreView.h"
#include "app/documents/DocMgr.h"
#include "app/shell/Orvella3.h"
#include "app/shell/Orvella3Hooks.h"
#include "document/layers/LayerEnvironment.h"
#include "engine/core/ActionData.h"
#include "engine/modules/Interface.h"
#include "kit/ModalDialogs.h"
#include "kit/StringPaths.h"
#include "platform/NotificationCenter.h"
#include "platform/PropertyList.h"
#include "platform/UserDefaults.h"
#include "platform/WindowFrameAutosave.h"

namespace {

// The constructor appends to this list; close() and the destructor erase from it. The pointers own
// nothing: a manager lives until the deleteLater() in close() takes effect.
std::vector<ActionManager*>& openManagers() {
  static std::vector<ActionManager*> managers;
  return managers;
}

// When set, this callback answers the replace question in newManagerWithActionsInPath in place of
// the message box. It receives the full path, and true means replace.
std::function<bool(const std::string&)>& deleteConfirmation() {
  static std::function<bool(const std::string&)> confirm;
  return confirm;
}

QString text(const std::string& key) {
  return QString::fromStdString(LayerEnvironment::current().localizedString(key));
}

bool isExpertMode() {
  const Orvella3* app = Orvella3::application();
  // Without an application object the global __expert decides.
  return app ? app->isExpertMode() : __expert;
}

// The window's own minimum width: the main block never gets narrower.
constexpr int kMinimumWidth = 470;

// What the application asks of the action manager.
const bool hooksRegistered = [] {
  Orvella3Hooks& hooks = Orvella3Hooks::shared();
  hooks.openActionSet = [](const std::string& path) { ActionManager::managerWithActionsInPath(path); };
  hooks.closeAllActionManagers = [] { ActionManager::closeAll(); };
  hooks.activeActionSetPath = []() -> std::optional<std::string> {
    const ActionManager* manager = ActionManager::activeManager();
    if (!manager) return std::nullopt;
    return manager->rootPath();
  };
  hooks.saveActiveActionSet = [](const std::string& path) {
    ActionManager* manager = ActionManager::activeManager();
    return manager && manager->saveToPath(path);
  };
  hooks.openActionFinder = [] { ActionFinder::sharedInstance()->openPanel(); };
  // The sets to open at launch: the "AutoloadOams" list of set paths.
  hooks.autolaunchOAMs = [] {
    std::vector<std::string> paths;
    // A missing default, text that doesn't parse and a value that isn't an array each give an
    // empty list. Items that are empty or not strings are skipped.
    const auto text = UserDefaults::standardUserDefaults().stringForKey("AutoloadOams");
    const auto list = text ? PropertyList::fromText(*text) : std::nullopt;
    if (list && list->isArray())
      for (const auto& item : list->asArray())
        if (item.isString() && !item.asString().empty()) paths.push_back(item.asString());
    return paths;
  };
  return true;
}();

}  // namespace

// The window: its close box and its resizing reach the manager.
class ActionManager::Panel : public QWidget {
 public:
  explicit Panel(ActionManager* owner) : QWidget(nullptr, Qt::Window), owner_(owner) {}

 protected:
  void closeEvent(QCloseEvent* event) override {
    QWidget::closeEvent(event);
    // close() ends in deleteLater(), so this window still exists when control returns to its own
    // event handler.
    if (owner_) owner_->close();
  }
  void resizeEvent(QResizeEvent* event) override {
    QWidget::resizeEvent(event);
    if (!owner_) return;
    owner_->resizeShelfSplitView();
    owner_->resizeHistorySplitView();
  }

 public:
  // Set to null by ~ActionManager before it deletes the window, so late close or resize events
  // can't call into a manager that is being destroyed.
  ActionManager* owner_;
};

void ActionManager::initialize() {
  ObjMgrDirectory::initialize();
  ActionEntry::initialize();
  MarqueeEntry::initialize();
  LayerEntry::initialize();
  // Each constructor calls initialize(), but the static makes the provider be installed once. The
  // provider asks for the active manager on each call, so it follows windows as they open and
  // close and gives null when there are none.
  static const bool provider = [] {
    Interface::setSelectedActionDataProvider([]() -> std::shared_ptr<EngineData> {
      ActionManager* manager = activeManager();
      return manager ? manager->selectedActionData() : nullptr;
    });
    return true;
  }();
  (void)provider;
}

const std::vector<ActionManager*>& ActionManager::instances() { return openManagers(); }

ActionManager* ActionManager::activeManager() { return openManagers().empty() ? nullptr : openManagers().front(); }

ActionManager* ActionManager::managerWithActionsInPath(const std::string& path) {
  // rootPath_ is kept with the home folder shortened to a tilde. Expanding and then abbreviating
  // brings both spellings to that form, so "~/Sets/Blur" and its full path find the same window.
  const std::string abbreviated = stringByAbbreviatingWithTildeInPath(stringByExpandingTildeInPath(path));
  for (ActionManager* manager : openManagers())
    if (manager->rootPath() == abbreviated) {
      manager->window()->show();
      manager->window()->raise();
      manager->window()->activateWindow();
      return manager;
    }
  return new ActionManager(path);
}

void ActionManager::setDeleteConfirmation(std::function<bool(const std::string&)> confirm) {
  deleteConfirmation() = std::move(confirm);
}

// Creates a set at path, replacing what is there once the user agrees. Returns null when the
// folder is not an action set, when the user declines or when the removal fails; a path that
// doesn't exist yet skips the whole check.
ActionManager* ActionManager::newManagerWithActionsInPath(const std::string& path) {
  const std::string full = stringByExpandingTildeInPath(path);
  const std::string abbreviated = stringByAbbreviatingWithTildeInPath(full);
  if (std::filesystem::exists(full)) {
    // Only a folder that is an action set and only when the user agrees:
    // the path comes from a panel and could name any folder.
    bool confirmed = false;
    if (ActionTree::isActionSetFolder(full)) {
      if (deleteConfirmation()) {
        confirmed = deleteConfirmation()(full);
      } else {
        const QString message = text("ReplaceSet2").arg(QString::fromStdString(abbreviated));
        QMessageBox box(QMessageBox::Warning, text("ReplaceSet1"), message, QMessageBox::Yes | QMessageBox::Cancel);
        box.setDefaultButton(QMessageBox::Cancel);
        confirmed = ModalDialogs::run(box) == QMessageBox::Yes;
      }
    } else {
      QApplication::beep();
    }
    if (!confirmed) return nullptr;
    // Works on a copy because close() erases the manager from the original list. Closing must come
    // before the removal: close() saves the shelf, which would otherwise be written into a folder
    // that has just been deleted.
    const auto open = openManagers();
    for (ActionManager* manager : open)
      if (manager->rootPath() == abbreviated) manager->close();
    std::error_code ec;
    std::filesystem::remove_all(full, ec);
    if (ec) {
      QApplication::beep();
      return nullptr;
    }
  }
  return new ActionManager(path);
}

void ActionManager::reloadAllBrowsers() {
  for (ActionManager* manager : openManagers()) {
    // The selection is taken before the reload, which rebuilds the first column, and then applied
    // again. With no cell selected this is the root entry.
    const auto selected = manager->selectedEntries();
    manager->browser_->loadColumnZero();
    manager->selectEntries(selected);
  }
}

void ActionManager::closeAll() {
  while (!openManagers().empty()) openManagers().back()->close();
}

// Sends data to the document manager, or beeps when there is none. A mask run needs ActionData;
// other data is ignored without a sound.
void ActionManager::runDispatch(const std::shared_ptr<EngineData>& data, bool mask) {
  DocMgr* documents = DocMgr::sharedInstance();
  if (!documents) {
    QApplication::beep();
    return;
  }
  if (!mask) return documents->processEngine(data);
  if (auto action = std::dynamic_pointer_cast<ActionData>(data)) documents->processMaskAction(action);
}

ActionManager::ActionManager(const std::string& path) {
  initialize();
  // Must happen before the browser loads its first column: createRowsForColumn fills entries
  // through assignDataToEntry, which finds the manager by searching this list.
  openManagers().push_back(this);
  buildWindow();
  rootPath_ = stringByAbbreviatingWithTildeInPath(stringByExpandingTildeInPath(path));
  // The tree has to exist before loadColumnZero(), since the rows provider resolves folder paths
  // through root_.
  root_ = std::make_unique<ActionTree>(path);

  browser_->setOwner(this);
  fileView_->setOwner(this);
  shelf_->setOwner(this);
  browser_->setRowsProvider([this](int column, const std::string& folder) { return createRowsForColumn(column, folder); });
  browser_->setAction([this] { pressed1(); });
  browser_->loadColumnZero();

  panel_->setWindowTitle(QString::fromStdString(std::filesystem::path(root_->diskPath()).filename().string()) +
                         QString(" \u2014 ") +
                         QString::fromStdString(std::filesystem::path(rootPath_).parent_path().string()));
  panel_->setWindowFilePath(QString::fromStdString(root_->diskPath()));
  loadShelf();

  NotificationCenter::defaultCenter().addObserver(this, "ActionEdited", nullptr,
                                                  [this](const Notification&) { pressed1(); });
  // Brings the controls in line with the selection even when the shelf file restored none, in
  // which case selectEntries() returned without sending the action.
  browser_->sendAction();
  panel_->show();
  panel_->raise();
  panel_->activateWindow();
}

ActionManager::~ActionManager() {
  NotificationCenter::defaultCenter().removeObserver(this);
  auto& list = openManagers();
  // Finds nothing to erase after close(), but is needed when a manager is deleted without it.
  list.erase(std::remove(list.begin(), list.end(), this), list.end());
  if (panel_) {
    static_cast<Panel*>(panel_.data())->owner_ = nullptr;
    delete panel_.data();
  }
}

void ActionManager::buildWindow() {
  auto* panel = new Panel(this);
  panel_ = panel;
  panel->setObjectName("actionManagerWindow");
  panel->setMinimumWidth(kMinimumWidth);
  panel->resize(640, 420);
  auto* outer = new QVBoxLayout(panel);
  outer->setContentsMargins(0, 0, 0, 0);

  shelfSplitView_ = new ShelfSplitView(Qt::Vertical, panel);
  shelfSplitView_->setObjectName("shelfSplitView");
  shelfSplitView_->setChildrenCollapsible(true);
  outer->addWidget(shelfSplitView_);

  shelf_ = new ActionShelf(shelfSplitView_);
  shelf_->setObjectName("shelf");
  historySplitView_ = new QSplitter(Qt::Horizontal, shelfSplitView_);
  historySplitView_->setObjectName("historySplitView");
  historySplitView_->setHandleWidth(6);
  historySplitView_->setChildrenCollapsible(true);
  shelfSplitView_->addWidget(shelf_);
  shelfSplitView_->addWidget(historySplitView_);
  // Index 1 is the lower pane, which must stay visible; the shelf at index 0 may be collapsed to
  // nothing. The history splitter below follows the same pattern with the main block at index 1.
  shelfSplitView_->setCollapsible(1, false);

  auto* history = new EHBrowser(historySplitView_);
  history->setObjectName("historyBrowser");
  history->registerSelf();
  history->setAction([this](const EngineData& item) { historyPressed(item); });
  history->setDoubleAction([this] { pressed2(); });
  historyBrowser_ = history;
  mainBlock_ = new QWidget(historySplitView_);
  mainBlock_->setObjectName("mainBlock");
  mainBlock_->setMinimumWidth(kMinimumWidth);
  historySplitView_->addWidget(historyBrowser_);
  historySplitView_->addWidget(mainBlock_);
  historySplitView_->setCollapsible(1, false);
  // The stretch goes to the main block and the lower pane, so extra room in a growing window goes
  // mainly to the browser rather than to the history or the shelf.
  historySplitView_->setStretchFactor(1, 1);
  shelfSplitView_->setStretchFactor(1, 1);

  auto* block = new QVBoxLayout(mainBlock_);
  block->setContentsMargins(6, 6, 6, 6);
  block->setSpacing(6);

  // The browser with the file view, the name field and the preview beside it.
  auto* top = new QHBoxLayout;
  browser_ = new AMBrowser(mainBlock_);
  browser_->setObjectName("browser");
  browser_->setTitleOfColumn0("/");
  browser_->setDoubleAction([this] { pressed2(); });
  top->addWidget(browser_, 1);
  auto* side = new QVBoxLayout;
  side->setSpacing(4);
  fileView_ = new FileView(mainBlock_);
  fileView_->setObjectName("fileView");
  actionName_ = new QLineEdit(mainBlock_);
  actionName_->setObjectName("actionName");
  actionName_->setAlignment(Qt::AlignCenter);
  actionName_->setFixedWidth(112);
  fileView_->setEditField(actionName_);
  preView_ = new QuickPreView(this, mainBlock_);
  preView_->setObjectName("preView");
  preView_->setFixedSize(112, QuickPreView::kPreviewSide + QuickPreView::kHaloHeight + 4);
  side->addWidget(fileView_, 0, Qt::AlignHCenter);
  side->addWidget(actionName_, 0, Qt::AlignHCenter);
  side->addWidget(preView_, 0, Qt::AlignHCenter);
  side->addStretch(1);
  top->addLayout(side);
  block->addLayout(top, 1);

  // The command buttons and the pull-down of the window's commands.
  auto* commands = new QHBoxLayout;
  commands->setSpacing(4);
  // The button's text is a localized lookup of key, while name becomes its object name. The
  // buttons appear in the order of these calls.
  auto command = [&](const char* name, const std::string& key) {
    auto* button = new QPushButton(text(key), mainBlock_);
    button->setObjectName(name);
    button->setAutoDefault(false);
    commands->addWidget(button);
    return button;
  };
  newAction_ = command("newAction", "AMNewAction");
  newFolder_ = command("newFolder", "AMNewFolder");
  duplicate_ = command("duplicate", "AMDuplicate");
  recycle_ = command("recycle", "AMDelete");
  inspect_ = command("inspect", "AMInspect");
  commands->addStretch(1);
  actionPulldown_ = new QToolButton(mainBlock_);
  actionPulldown_->setObjectName("actionPulldown");
  actionPulldown_->setText(text("AMCommands"));
  actionPulldown_->setPopupMode(QToolButton::InstantPopup);
  auto* menu = new QMenu(actionPulldown_);
  QAction* runItem = menu->addAction(text("AMRun"), [this] { run(); });
  QAction* maskItem = menu->addAction(text("AMRunMask"), [this] { runMask(); });
  menu->addSeparator();
  QAction* redefineItem = menu->addAction(text("AMRedefine"), [this] { redefine(); });
  menu->addSeparator();
  // Passes the current disk path without a full copy, so this writes the shelf data and leaves the
  // entries' own files alone.
  menu->addAction(text("AMSaveSet"), [this] { saveToPath(root_->diskPath(), false); });
  // The items enable themselves from the selection when the menu opens.
  connect(menu, &QMenu::aboutToShow, this, [this, runItem, maskItem, redefineItem] {
    // Redefining and mask runs need an action, a plain run needs an engine entry. Each lookup
    // gives null for a multiple selection, which disables the item.
    redefineItem->setEnabled(selectedAction() != nullptr);
    runItem->setEnabled(selectedEngine() != nullptr);
    maskItem->setEnabled(selectedAction() != nullptr);
  });
  actionPulldown_->setMenu(menu);
  commands->addWidget(actionPulldown_);
  block->addLayout(commands);

  // The run controls.
  components_ = new QWidget(mainBlock_);
  components_->setObjectName("components");
  auto* runRow = new QHBoxLayout(components_);
  runRow->setContentsMargins(0, 0, 0, 0);
  runRow->setSpacing(6);

  auto* box = new QGroupBox(text("AMCompositing"), components_);
  box->setObjectName("compBox");
  auto* boxLayout = new QHBoxLayout(box);
  boxLayout->setContentsMargins(6, 2, 6, 4);
  comp_ = new MatrixCallButton(box);
  comp_->setObjectName("comp");
  filter_ = new MatrixCallButton(box);
  filter_->setObjectName("filter");
  // The two choice grids belong to the panel instead of the box and stay hidden, outside the
  // layout of the run row.
  compMatrix_ = new ChoiceMatrix(3, QSize(84, 22), panel);
  compMatrix_->setObjectName("compMatrix");
  filterMatrix_ = new ChoiceMatrix(3, QSize(96, 22), panel);
  filterMatrix_->setObjectName("filterMatrix");
  // Cells are added in tag order, so a cell's index equals its tag. The default tags can therefore
  // be passed to selectItemWithIndex() below, which has to wait until the cells exist and the
  // matrix is attached.
  for (int tag = 0; tag < 12; ++tag) {
    compMatrix_->addCell(text("Comp" + ActionData::compositingNameForTag(tag)));
    filterMatrix_->addCell(text("Filter" + ActionData::filteringNameForTag(tag)));
  }
  compMatrix_->hide();
  filterMatrix_->hide();
  comp_->setMatrix(compMatrix_);
  filter_->setMatrix(filterMatrix_);
  comp_->selectItemWithIndex(ActionData::defaultCompositingTag);
  filter_->selectItemWithIndex(ActionData::defaultFilteringTag);
  comp_->setMinimumWidth(88);
  filter_->setMinimumWidth(100);
  boxLayout->addWidget(comp_);
  boxLayout->addWidget(filter_);
  compBox_ = box;
  runRow->addWidget(box);

  auto* intensity = new QWidget(components_);
  intensity->setObjectName("intensityBox");
  auto* intLayout = new QHBoxLayout(intensity);
  intLayout->setContentsMargins(0, 0, 0, 0);
  intLayout->setSpacing(4);
  auto* intLabel = new QLabel(text("AMIntensity"), intensity);
  intSlider_ = new QSlider(Qt::Horizontal, intensity);
  intSlider_->setObjectName("intSlider");
  intSlider_->setRange(0, 100);
  // Slider and field both start at 100 and share the range 0 to 100, so they agree before the
  // first change.
  intSlider_->setValue(100);
  intSlider_->setMinimumWidth(80);
  intField_ = new QLineEdit("100", intensity);
  intField_->setObjectName("intField");
  intField_->setValidator(new QIntValidator(0, 100, intField_));
  intField_->setFixedWidth(40);
  intField_->setAlignment(Qt::AlignRight);
  intLayout->addWidget(intLabel);
  intLayout->addWidget(intSlider_, 1);
  intLayout->addWidget(intField_);
  intLayout->addWidget(new QLabel("%", intensity));
  runRow->addWidget(intensity, 1);

  applyBlock_ = new QWidget(components_);
  applyBlock_->setObjectName("applyBlock");
  auto* maskLayout = new QHBoxLayout(applyBlock_);
  maskLayout->setContentsMargins(0, 0, 0, 0);
  applyMask_ = new QPushButton(text("AMRunMask"), applyBlock_);
  applyMask_->setObjectName("applyMask");
  applyMask_->setAutoDefault(false);
  maskLayout->addWidget(applyMask_);
  runRow->addWidget(applyBlock_);
  applyButton_ = new QPushButton(text("AMRun"), components_);
  applyButton_->setObjectName("applyButton");
  applyButton_->setAutoDefault(false);
  runRow->addWidget(applyButton_);
  block->addWidget(components_);

  // Outside expert mode the compositing box is gone for good.
  if (!isExpertMode()) {
    // The box is moved to the panel rather than deleted, because comp_ and filter_ live inside it
    // and are still connected below. Taking it out of components_ frees its place in the run row,
    // and compBox_ becomes null to show that the box is not on display.
    compBox_->hide();
    compBox_->setParent(panel);
    compBox_->hide();
    compBox_ = nullptr;
  }

  // The connections are made after the starting values are set, so building the window triggers
  // none of these handlers. They would run too early: root_ is created after buildWindow()
  // returns.
  connect(comp_, &MatrixCallButton::activated, this, [this] { compChanged(); });
  connect(filter_, &MatrixCallButton::activated, this, [this] { filterChanged(); });
  connect(intSlider_, &QSlider::valueChanged, this, [this](int value) { intensityChanged(value); });
  // QLineEdit holds back editingFinished while the validator refuses the text, so toInt() gets a
  // number from 0 to 100 here.
  connect(intField_, &QLineEdit::editingFinished, this,
          [this] { intensityChanged(intField_->text().toInt()); });
  connect(applyButton_, &QPushButton::clicked, this, [this] { run(); });
  connect(newAction_, &QPushButton::clicked, this, [this] { newAction(); });
  connect(newFolder_, &QPushButton::clicked, this, [this] { newDirectory(); });
  connect(duplicate_, &QPushButton::clicked, this, [this] { duplicate(); });
  connect(recycle_, &QPushButton::clicked, this, [this] { remove(); });
  connect(inspect_, &QPushButton::clicked, this, [this] { inspect(); });
  connect(actionName_, &QLineEdit::returnPressed, this, [this] { rename(); });
  connect(applyMask_, &QPushButton::clicked, this, [this] { runMask(); });
  connect(shelfSplitView_, &QSplitter::splitterMoved, this, [this] { resizeShelfSplitView(); });
  connect(historySplitView_, &QSplitter::splitterMoved, this, [this] { resizeHistorySplitView(); });
}

// --- layout ---

std::pair<int, int> ActionManager::shelfSplit(int h, int visibleRows, int divider, int componentsHeight) {
  // Starts from whole shelf rows and gives rows to the lower pane, one at a time, until that pane
  // is tall enough. With a row height of 80, h 400, 3 rows, divider 6 and a needed height of 250,
  // the split goes from 240/154 through 160/234 to 80/314. The two parts and the divider always
  // add up to h.
  int s = std::max(0, visibleRows) * kShelfRowHeight;
  int l = h - s - divider;
  while (l < componentsHeight && s >= kShelfRowHeight) {
    s -= kShelfRowHeight;
    l += kShelfRowHeight;
  }
  if (s < kShelfRowHeight) {
    l += s;
    s = 0;
  }
  return {s, l};
}

std::pair<int, int> ActionManager::historySplit(int w, int historyWidth, int divider, int minimumWidth) {
  // Keeps the history's width unless the main block would get too narrow. With w 640, a history of
  // 200, divider 6 and minimum 470, mw is 434; that is under 476, so mw becomes 470 and hw 164.
  int hw = std::max(0, historyWidth);
  int mw = w - hw - divider;
  if (minimumWidth + divider > mw) {
    mw = minimumWidth;
    hw = w - mw - divider;
  }
  // A history too narrow to be of use is closed and its width given to the main block. This also
  // catches a negative hw: with w 460, divider 6 and minimum 470, hw is -16, and the result is 0
  // and 454.
  if (hw < kMinHistoryWidth) {
    mw += hw;
    hw = 0;
  }
  return {hw, mw};
}

namespace {
// The lower pane never gets shorter than the run controls, nor than what
// its own layout needs to show everything unclipped.
int lowerPaneMinimum(QWidget* components, QWidget* lower) {
  return std::max(components->sizeHint().height(), lower->minimumSizeHint().height());
}
}  // namespace

void ActionManager::resizeShelfSplitView() {
  if (!shelfSplitView_) return;
  const int h = shelfSplitView_->height();
  // The height is recomputed from the shelf's row count, so the divider settles on a whole number
  // of rows after a drag. Setting sizes emits no splitterMoved, so this handler doesn't call
  // itself.
  const auto [s, l] = shelfSplit(h, shelf_->visibleRows(), shelfSplitView_->handleWidth(),
                                 lowerPaneMinimum(components_, historySplitView_));
  // shelfSplit() can return a negative lower height when the splitter is shorter than its divider,
  // for example before the first layout.
  shelfSplitView_->setSizes({s, std::max(0, l)});
}

void ActionManager::resizeHistorySplitView() {
  if (!historySplitView_) return;
  const auto sizes = historySplitView_->sizes();
  // Unlike the shelf, the history starts from its present width, so a drag is kept as far as
  // historySplit() allows.
  const int hw = sizes.isEmpty() ? 0 : sizes.front();
  const auto [h, m] = historySplit(historySplitView_->width(), hw, historySplitView_->handleWidth(), kMinimumWidth);
  historySplitView_->setSizes({h, m});
}

int ActionManager::maxShelfDividerPosition() const {
  // The lowest place for the divider that still leaves the lower pane its minimum height.
  return shelfSplitView_->height() - lowerPaneMinimum(components_, historySplitView_) - shelfSplitView_->handleWidth();
}

int ActionManager::maxHistoryDividerPosition() const {
  // Leaves one and a half handle widths beside the main block's minimum. With the handle at 6 that
  // is 9, so a splitter 640 wide gives 640 - 470 - 9 = 161.
  return historySplitView_->width() - kMinimumWidth - historySplitView_->handleWidth() * 3 / 2;
}

// --- shelf file, saving, closing ---

std::string ActionManager::frameString() const { return stringWithSavedFrame(panel_); }

bool ActionManager::setFrameFromString(const std::string& frame) { return ::setFrameFromString(panel_, frame); }

// Restores frame, panes, selection and shelf contents, in that order. An exception at one step is
// swallowed and skips the steps after it, so a damaged shelf file still leaves a usable window
// with what was set up to then.
void ActionManager::loadShelf() {
  try {
    const auto shelf = root_->loadShelf();
    const PlistValue info = shelf ? *shelf : PlistValue();
    // atoi turns text that is not a number into 0, and the clamp removes negatives, so bad values
    // mean a closed pane.
    const int rows = std::max(0, std::atoi(info.objectForKey("VisibleRows").asString().c_str()));
    const int historyWidth = std::max(0, std::atoi(info.objectForKey("HistoryWidth").asString().c_str()));
    const PlistValue frame = info.objectForKey("OAMFrame");
    // The fallback size is for a frame string that can't be applied. With no frame string the
    // window keeps the size from buildWindow().
    if (frame.isString() && !setFrameFromString(frame.asString()))
      panel_->resize(kFallbackWidth, kFallbackHeight);
    // The panes after the frame, so they are measured in the final window.
    auto* layout = panel_->layout();
    // Forces the pending layout now; otherwise the splitters' height and width read below would
    // not yet match the new frame.
    layout->activate();
    shelfSplitView_->setSizes({rows * kShelfRowHeight, std::max(0, shelfSplitView_->height() - rows * kShelfRowHeight)});
    // The stored width must be in place before resizeHistorySplitView(), which reads the current
    // sizes and corrects them for this window.
    historySplitView_->setSizes({historyWidth, std::max(0, historySplitView_->width() - historyWidth)});
    resizeShelfSplitView();
    resizeHistorySplitView();
    ObjMgrEntryList selection;
    // Paths that no longer lead to an entry are left out. If none remain, selectEntries() does
    // nothing.
    for (const auto& path : info.objectForKey("Selection").asArray())
      if (path.isString())
        if (auto entry = entryNamed(path.asString())) selection.push_back(entry);
    selectEntries(selection);
    shelf_->loadRepresentation(info.objectForKey("ShelfInfo"));
  } catch (...) {
  }
}

// Points the set at path and writes its shelf file, with the entries as well when fullCopy is set.
// Returns false if the shelf data can't be gathered or written; if gathering fails halfway, what
// was collected is still written.
bool ActionManager::saveToPath(const std::string& path, bool fullCopy) {
  bool ok = true;
  // Everything is read while the tree still points at the old folder. Once setDiskPath() has run,
  // entries not yet loaded could no longer be fetched from there, and the copy would lack them.
  if (fullCopy) root_->recFetchObjectEntry(root_->rootEntry().get());
  rootPath_ = stringByAbbreviatingWithTildeInPath(stringByExpandingTildeInPath(path));
  root_->setDiskPath(path);
  if (fullCopy) root_->recWriteObjectEntry(root_->rootEntry().get());
  PlistValue info(PlistValue::Dictionary{});
  try {
    info.setObjectForKey("OAMFrame", frameString());
    info.setObjectForKey("ShelfInfo", shelf_->representation());
    info.setObjectForKey("VisibleRows", std::to_string(shelf_->visibleRows()));
    const auto sizes = historySplitView_->sizes();
    info.setObjectForKey("HistoryWidth", std::to_string(sizes.isEmpty() ? 0 : sizes.front()));
    PlistValue selection(PlistValue::Array{});
    // With no cell selected this stores the root entry's path. The keys written here are those
    // that loadShelf() reads.
    for (const auto& entry : selectedEntries()) selection.addObject(entry->fullPath());
    info.setObjectForKey("Selection", selection);
  } catch (...) {
    ok = false;
  }
  try {
    if (!root_->writeShelf(info)) ok = false;
  } catch (...) {
    ok = false;
  }
  if (panel_) {
    panel_->setWindowFilePath(QString::fromStdString(root_->diskPath()));
    panel_->setWindowTitle(QString::fromStdString(std::filesystem::path(root_->diskPath()).filename().string()) +
                           QString(" \u2014 ") +
                           QString::fromStdString(std::filesystem::path(rootPath_).parent_path().string()));
  }
  // The message box needs a running QApplication; without one, or during shutdown, the return
  // value alone reports the failure.
  if (!ok && qobject_cast<QApplication*>(QCoreApplication::instance()) && !QCoreApplication::closingDown()) {
    // The set is the user's work: a failed save must not pass unseen.
    QMessageBox box(QMessageBox::Warning, text("SaveSetFailed1"),
                    text("SaveSetFailed2").arg(QString::fromStdString(rootPath_)), QMessageBox::Ok, panel_);
    ModalDialogs::run(box);
  }
  return ok;
}

void ActionManager::close() {
  if (closed_) return;
  // Set before saving, because a failed save opens a message box, and its event loop could deliver
  // another close request for this manager.
  closed_ = true;
  NotificationCenter::defaultCenter().removeObserver(this);
  saveToPath(root_->diskPath(), false);
  auto& list = openManagers();
  // The object outlives this call, so it leaves the list now; lookups such as activeManager() must
  // not return a closed manager.
  list.erase(std::remove(list.begin(), list.end(), this), list.end());
  // Tells the interface class of the last shown data that it is no longer selected, then drops the
  // data.
  if (lastData_) {
    if (auto name = lastData_->interfaceClass())
      if (auto panelClass = ClassRegistry::shared().create<Interface>(*name)) panelClass->interfaceDeselected();
    lastData_.reset();
  }
  if (preView_) preView_->invalidate();
  if (panel_) panel_->hide();
  // Deletion waits for the event loop, since close() may have been called from an event of the
  // window that the destructor deletes.
  deleteLater();
}

// --- browser rows and buttons ---

std::vector<AMBrowser::Cell> ActionManager::createRowsForColumn(int, const std::string& folderPath) {
  std::vector<AMBrowser::Cell> cells;
  // The folder's path is enough to find the rows, so the column number is ignored. A path that
  // leads to no directory gives an empty column.
  auto folder = std::dynamic_pointer_cast<ObjMgrDirectory>(entryNamed(folderPath));
  if (!folder) return cells;
  for (const auto& entry : folder->entries()) {
    // Loaded before the cell is made, so icons, previews and runs of
    // visible entries read no file later.
    if (std::dynamic_pointer_cast<EngineEntry>(entry)) assignDataToEntry(entry.get());
    cells.push_back({entry->name(), entry->isLeaf(), entry->hasPhysicalRepresentation() ? 0 : 3});
  }
  return cells;
}

// Sets the buttons from the entry at the browser's path, or from the root entry when the path
// leads nowhere. The root entry has no parent, so it can be neither duplicated nor deleted.
void ActionManager::enableButtons() {
  auto entry = entryNamed(browser_->path());
  if (!entry) entry = root_->rootEntry();
  const bool isModule = std::dynamic_pointer_cast<BundleEntry>(entry) != nullptr;
  auto parent = entry->root();
  newAction_->setEnabled(!isModule);
  newFolder_->setEnabled(!isModule);
  duplicate_->setEnabled(entry->hasPhysicalRepresentation() && parent);
  // An ordinary entry can be deleted whenever it has a parent. A module can be deleted just where
  // its parent has a physical representation, which protects modules in purely generated folders.
  recycle_->setEnabled((parent && !isModule) || (isModule && parent && parent->hasPhysicalRepresentation()));
  const bool isEngine = std::dynamic_pointer_cast<EngineEntry>(entry) != nullptr;
  inspect_->setEnabled(isEngine);
  // The two apply buttons are switched on here but not off: an entry that is no engine leaves them
  // as they were.
  if (isEngine) {
    applyButton_->setEnabled(true);
    applyMask_->setEnabled(true);
  }
}

// Shows the engine a history item came from. Items without a stored path are ignored, as are those
// whose path no longer leads to an engine entry with data.
void ActionManager::historyPressed(const EngineData& item) {
  const PlistValue path = item.objectForKey("EnginePathInBrowser");
  if (!path.isString()) return;
  auto engine = std::dynamic_pointer_cast<EngineEntry>(entryNamed(path.asString()));
  if (!engine || !engine->dataReference()) return;
  browser_->setPath(path.asString());
  // Setting the path is followed by the browser's action, which runs pressed1(), so the item is
  // handled like a click in the browser.
  browser_->sendAction();
}
