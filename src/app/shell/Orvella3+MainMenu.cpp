// The main interface file: the application's menus, their items and tags,
// in a small menu window (the application has no main window of its own;
// document windows come and go). Every document window shows the same menus
// in a menu bar of its own, so that they stay within reach when other
// windows cover the menu window. Closing the menu window is the Quit
// command. Items whose command is not part of this build are shown disabled.
#include <QAction>
#include <QCloseEvent>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QVBoxLayout>
#include <QWidget>

#include "app/shell/Orvella3.h"
#include "app/shell/Orvella3Hooks.h"
#include "platform/WindowFrameAutosave.h"

namespace {

class MenuWindow : public QWidget {
 public:
  explicit MenuWindow(Orvella3& app) : QWidget(nullptr, Qt::Window), app_(app) {}

 protected:
  void closeEvent(QCloseEvent* event) override {
    event->ignore();
    app_.terminate();
  }

 private:
  Orvella3& app_;
};

// An item with its validation tag, running the command; without a command
// it stays disabled (no tag, so validation leaves it so).
QAction* item(QMenu* menu, const QString& title, int tag, std::function<void()> command,
              const QKeySequence& key = QKeySequence()) {
  QAction* action = menu->addAction(title);
  if (!key.isEmpty()) {
    action->setShortcut(key);
    // From every window of the application, not only the menu window;
    // a widget with a key of its own claims it by the shortcut override.
    action->setShortcutContext(Qt::ApplicationShortcut);
  }
  if (command) {
    action->setProperty("tag", tag);
    QObject::connect(action, &QAction::triggered, action, [command = std::move(command)] { command(); });
  } else {
    action->setEnabled(false);
  }
  return action;
}

// A command of the document windows and inspectors by name, when they
// have filled the hook.
std::function<void()> documentCommand(const char* name) {
  if (!Orvella3Hooks::shared().documentCommand) return {};
  return [name] { Orvella3Hooks::shared().documentCommand(name); };
}

// A command of the document manager, validated by it.
QAction* managerItem(QMenu* menu, const QString& title, int tag, const char* name,
                     const QKeySequence& key = QKeySequence()) {
  QAction* action = item(menu, title, tag, documentCommand(name), key);
  action->setProperty("docMgr", true);
  return action;
}

}  // namespace

void Orvella3::validateMenu(QMenu* menu) {
  for (QAction* action : menu->actions()) {
    if (action->menu()) validateMenu(action->menu());
    if (action->isSeparator() || !action->property("tag").isValid()) continue;
    std::optional<bool> managed;
    const auto& validateDocument = Orvella3Hooks::shared().validateDocumentItem;
    if (action->property("docMgr").toBool() && validateDocument) managed = validateDocument(action->property("tag").toInt());
    action->setEnabled(managed.value_or(validateMenuItem(action)));
  }
}

void Orvella3::buildMainMenu() {
  Orvella3Hooks& hooks = Orvella3Hooks::shared();
  auto text = [this](const char* key) { return QString::fromStdString(localizedString(key)); };

  menuWindow_ = new MenuWindow(*this);
  menuWindow_->setObjectName(QStringLiteral("MainMenu"));
  menuWindow_->setWindowTitle(QStringLiteral("Orvella3"));
  setFrameAutosaveName(menuWindow_, "MainMenu");
  menuBar_ = new QMenuBar(menuWindow_);
  menuBar_->setNativeMenuBar(false);
  auto* layout = new QVBoxLayout(menuWindow_);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setMenuBar(menuBar_);

  QMenu* appMenu = menuBar_->addMenu(text("MenuApp"));
  item(appMenu, text("MenuInfo"), 0, [this] { copyright(); });
  item(appMenu, text("MenuPreferences"), 0, [this] { showPreferences(); }, QKeySequence::Preferences);
  appMenu->addSeparator();
  item(appMenu, text("MenuQuit"), 0, [this] { terminate(); }, QKeySequence::Quit);

  docMenu_ = menuBar_->addMenu(text("MenuDocument"));
  item(docMenu_, text("MenuNew"), 0, hooks.newDocument ? std::function<void()>([this] { newDocument(); }) : nullptr,
       QKeySequence::New);
  item(docMenu_, text("MenuNewFromPb"), 17,
       hooks.newDocumentFromPasteboard ? std::function<void()>([this] { newFromPasteboard(); }) : nullptr);
  item(docMenu_, text("MenuOpen"), 0, hooks.runOpenPanel ? std::function<void()>([this] { open(); }) : nullptr,
       QKeySequence::Open);
  cloneItem_ = item(docMenu_, text("MenuClone"), 100, [this] { clone(); });
  docMenu_->addSeparator();
  managerItem(docMenu_, text("MenuSave"), 200, "save", QKeySequence::Save);
  managerItem(docMenu_, text("MenuSaveAs"), 200, "saveAs", QKeySequence::SaveAs);
  managerItem(docMenu_, text("MenuSaveTo"), 200, "saveTo");
  managerItem(docMenu_, text("MenuRevert"), 203, "revert");
  managerItem(docMenu_, text("MenuClose"), 100, "close", QKeySequence::Close);
  managerItem(docMenu_, text("MenuCloseAll"), 100, "closeAll");
  managerItem(docMenu_, text("MenuDuplicate"), 200, "duplicate");
  docMenu_->addSeparator();
  managerItem(docMenu_, text("MenuRedraw"), 100, "redraw");
  managerItem(docMenu_, text("MenuToggleRulers"), 100, "toggleRulers");
  managerItem(docMenu_, text("MenuFullWindow"), 100, "fullWindow");

  QMenu* edit = menuBar_->addMenu(text("MenuEdit"));
  managerItem(edit, text("MenuUndo"), 201, "undo", QKeySequence::Undo);
  managerItem(edit, text("MenuRedo"), 202, "redo", QKeySequence::Redo);
  // Always enabled: with nothing selected the command beeps.
  managerItem(edit, text("MenuFreeUndo"), 0, "freeUndo");
  edit->addSeparator();
  item(edit, text("MenuCut"), 200, documentCommand("cut"), QKeySequence::Cut);
  item(edit, text("MenuCopy"), 100, documentCommand("copy"), QKeySequence::Copy);
  item(edit, text("MenuPaste"), 200, documentCommand("paste"), QKeySequence::Paste);
  item(edit, text("MenuPasteNew"), 17,
       hooks.newDocumentFromPasteboard ? std::function<void()>([this] { newFromPasteboard(); }) : nullptr);
  item(edit, text("MenuSelectAll"), 100, documentCommand("selectAll"));

  QMenu* layer = menuBar_->addMenu(text("MenuLayer"));
  auto objects = [this](const char* name) { return std::function<void()>([this, name] { objectsCommand(name); }); };
  item(layer, text("MenuNewLayer"), 100, [this] { newLayer(); });
  item(layer, text("MenuLayerMarquee"), 13, objects("layerMarquee"));
  item(layer, text("MenuLayerClear"), 13, objects("layerClear"));
  item(layer, text("MenuLayerGroup"), 11, objects("layerGroup"));
  item(layer, text("MenuLayerUngroup"), 12, objects("layerUngroup"));
  item(layer, text("MenuLayerRemove"), 13, objects("layerRemove"));
  item(layer, text("MenuLayerDuplicate"), 13, objects("layerDuplicate"));

  QMenu* selection = menuBar_->addMenu(text("MenuSelection"));
  item(selection, text("MenuMarqueeGroup"), 14, objects("marqueeGroup"));
  item(selection, text("MenuMarqueeUngroup"), 15, objects("marqueeUngroup"));
  item(selection, text("MenuMarqueeRemove"), 16, objects("marqueeRemove"));
  item(selection, text("MenuMarqueeDuplicate"), 16, objects("marqueeDuplicate"));

  // The module manager replaces each menu's placeholder by the operations.
  actionsMenu_ = menuBar_->addMenu(text("MenuActions"));
  actionsMenu_->addAction(text("MenuNoModules"))->setEnabled(false);
  toolsMenu_ = menuBar_->addMenu(text("MenuTools"));
  toolsMenu_->addAction(text("MenuNoModules"))->setEnabled(false);

  controlMenu_ = menuBar_->addMenu(text("MenuControl"));
  const bool actionSets = static_cast<bool>(hooks.openActionSet);
  item(controlMenu_, text("MenuOpenOAM"), 0, actionSets ? std::function<void()>([this] { openOAM(); }) : nullptr);
  item(controlMenu_, text("MenuNewOAM"), 0, actionSets ? std::function<void()>([this] { newOAM(); }) : nullptr);
  item(controlMenu_, text("MenuSaveOAM"), 0,
       hooks.saveActiveActionSet ? std::function<void()>([this] { saveOAMAs(); }) : nullptr);
  item(controlMenu_, text("MenuFindOAM"), 0,
       hooks.openActionFinder ? std::function<void()>([this] { findOAM(); }) : nullptr);
  daemonItem_ = item(controlMenu_, text("MenuBatchManager"), 0, [this] { batchManager(); });

  QMenu* windows = menuBar_->addMenu(text("MenuWindows"));
  item(windows, text("MenuInspector"), 0, hooks.openInspector ? std::function<void()>([this] { openInspector(); }) : nullptr);
  item(windows, text("MenuScheduler"), 0, [this] { openScheduler(); });
  managerItem(windows, text("MenuDocMgr"), 0, "openWindow");
  item(windows, text("MenuMinimizeCanvas"), 100, [this] { minimizeCanvas(); });

  // Validation happens as each menu opens, by tag, submenus included (the
  // module manager's categories come after this).
  for (QAction* top : menuBar_->actions()) {
    if (QMenu* menu = top->menu()) connect(menu, &QMenu::aboutToShow, this, [this, menu] { validateMenu(menu); });
  }

  if (!menuWindow_->testAttribute(Qt::WA_Resized)) {  // no stored frame: along the top left
    menuWindow_->resize(menuBar_->sizeHint().width() + 8, menuBar_->sizeHint().height());
    menuWindow_->move(0, 0);
  }
}

void Orvella3::validateMenus() {
  if (!menuBar_) return;
  for (QAction* top : menuBar_->actions())
    if (QMenu* menu = top->menu()) validateMenu(menu);
}

QMenuBar* Orvella3::makeMenuBar(QWidget* window) {
  if (!menuBar_) return nullptr;
  auto* bar = new QMenuBar(window);
  bar->setNativeMenuBar(false);
  // The same menus, so one set of items, titles, tags and validation.
  for (QAction* top : menuBar_->actions())
    if (QMenu* menu = top->menu()) bar->addMenu(menu);
  return bar;
}
