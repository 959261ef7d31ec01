/*
 * Edits an engine or action entry in a panel built around controls that the engine's module
 * supplies. open() copies the entry's data, takes an idle inspector or builds one, and
 * inspectEngine() fills and shows its panel. The buttons then send the settings to the documents
 * or write them to entries. abort() ends a session: it gives the module's views back, lets go of
 * the entry and makes the inspector idle. Both kinds of inspector share the busy and idle lists,
 * and an inspector with an entry is in the busy one.
 */
#include "actionmanager/EngineInspector.h"

#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>

#include <algorithm>

#include "actionmanager/ActionEntry.h"
#include "actionmanager/ActionInspector.h"
#include "actionmanager/ActionManager.h"
#include "actionmanager/EngineDragView.h"
#include "actionmanager/InspectorPanel.h"
#include "actionmanager/ObjMgrDirectory.h"
#include "app/documents/DocMgr.h"
#include "app/io/IOManager.h"
#include "app/shell/Orvella3.h"
#include "document/layers/LayerEnvironment.h"
#include "engine/core/ActionData.h"
#include "engine/modules/Interface.h"
#include "engine/modules/ParameterInspector.h"
#include "platform/ClassRegistry.h"
#include "platform/NotificationCenter.h"
#include "ui/inspectors/InspectorView.h"

namespace {

QString text(const std::string& key) {
  return QString::fromStdString(LayerEnvironment::current().localizedString(key));
}

// Inspectors that show an entry, in the order they were opened: open() appends and abort()
// removes.
std::vector<EngineInspector*>& busy() {
  static std::vector<EngineInspector*> list;
  return list;
}

// Closed inspectors kept with their panels for reuse. abort() inserts at the front, so open()
// takes the most recently closed one of the right kind.
std::vector<EngineInspector*>& idle() {
  static std::vector<EngineInspector*> list;
  return list;
}

bool expertMode() {
  const Orvella3* app = Orvella3::application();
  return app ? app->isExpertMode() : __expert;
}

// The class side the module menus and the file opener ask for by name.
template <bool Action>
class InspectorRequest : public ParameterInspector {
 public:
  // Wraps the data in a new entry, because inspectors work on entries. open() compares entries by
  // pointer, so asking twice for the same engine data gives two panels.
  void inspectEngine(const std::shared_ptr<EngineData>& data, int mode) override {
    if (!data) return DocMgr::beep();
    std::shared_ptr<EngineEntry> entry = Action ? std::make_shared<ActionEntry>() : std::make_shared<EngineEntry>();
    // Named before setData(), which titles its copy with the entry's name.
    entry->ObjMgrEntry::setName(data->title().value_or(""));
    entry->setData(data);
    if (Action)
      ActionInspector::inspectEngine(entry, mode);
    else
      EngineInspector::inspectEngine(entry, mode);
  }
};

// Runs once during static initialisation: it makes both kinds available by name and closes
// inspectors whose entries a "DeleteAction" reports as removed.
const bool registered = [] {
  ClassRegistry::shared().registerFactory<InspectorRequest<true>, InspectorRequest<true>, ParameterInspector>(
      "ActionInspector", [] { return std::make_shared<InspectorRequest<true>>(); });
  ClassRegistry::shared().registerFactory<InspectorRequest<false>, InspectorRequest<false>, ParameterInspector>(
      "EngineInspector", [] { return std::make_shared<InspectorRequest<false>>(); });
  // Only the address matters: it identifies the observer and stays valid for the whole run.
  static int observer = 0;
  NotificationCenter::defaultCenter().addObserver(&observer, "DeleteAction", nullptr, [](const Notification& note) {
    const auto found = note.userInfo.find("Entries");
    if (found == note.userInfo.end()) return;
    // The pointer form of any_cast gives null for another type instead of throwing, so such a
    // notification is ignored.
    if (const auto* entries = std::any_cast<ObjMgrEntryList>(&found->second)) EngineInspector::enginesRemoved(*entries);
  });
  return true;
}();

}  // namespace

EngineInspector::EngineInspector() { (void)registered; }

EngineInspector::~EngineInspector() { delete panel_; }

const std::vector<EngineInspector*>& EngineInspector::busyInspectors() { return busy(); }
const std::vector<EngineInspector*>& EngineInspector::idleInspectors() { return idle(); }

EngineInspector* EngineInspector::inspectEngine(const std::shared_ptr<EngineEntry>& entry, int mode) {
  return open(false, entry, mode);
}

// The data itself decides which kind of inspector opens. The entry made here is new, and
// kImmediate turns off both save buttons.
EngineInspector* EngineInspector::inspectImmediateData(const std::shared_ptr<EngineData>& data) {
  if (!data) {
    DocMgr::beep();
    return nullptr;
  }
  const bool action = data->isActionData();
  std::shared_ptr<EngineEntry> entry = action ? std::make_shared<ActionEntry>() : std::make_shared<EngineEntry>();
  entry->ObjMgrEntry::setName(data->title().value_or(""));
  entry->setData(data);
  return open(action, entry, kImmediate);
}

EngineInspector* EngineInspector::inspectImmediateEngineFromFile(const std::string& path) {
  // Only engines a loaded module brought: never the application's own
  // save job or anything else that writes files.
  return inspectImmediateData(IOManager::engineDataFromOutside(path));
}

// Opens the entry in a panel, or returns null with a beep when there is no data or no interface
// for it. That is settled before the lists are touched, so a failure leaves them as they were.
EngineInspector* EngineInspector::open(bool action, const std::shared_ptr<EngineEntry>& entry, int mode) {
  if (!entry) return nullptr;
  ActionManager::assignDataToEntry(entry.get());
  // A working copy: changes made in the panel stay out of the entry until set() writes them back.
  auto data = entry->dataReference() ? entry->dataReference()->copy() : nullptr;
  auto interface = data ? data->interface() : nullptr;
  if (!interface) {
    DocMgr::beep();
    return nullptr;
  }
  // An entry has at most one panel. A second request brings the first panel forward with its
  // unsaved edits and ignores the new mode.
  for (EngineInspector* shown : busy())
    if (shown->entry_ == entry) {
      shown->panel_->show();
      shown->panel_->raise();
      shown->panel_->activateWindow();
      DocMgr::beep();
      return shown;
    }
  EngineInspector* inspector = nullptr;
  // The two kinds have different panels, so the kind has to match: with an engine inspector first
  // and an action inspector second in the list, a request for an action takes the second and
  // leaves the first.
  auto reuse = std::find_if(idle().begin(), idle().end(),
                            [action](EngineInspector* i) { return i->isActionInspector() == action; });
  if (reuse != idle().end()) {
    inspector = *reuse;
    idle().erase(reuse);
  } else {
    InspectorPanel::instantiateResizable(false);
    inspector = action ? static_cast<EngineInspector*>(new ActionInspector) : new EngineInspector;
    inspector->buildPanel(action ? "ActionInspector" : "EngineInspector");
  }
  busy().push_back(inspector);
  // inspectEngine() and the placing of the views read these fields, so they are set before it is
  // called.
  inspector->interface_ = interface;
  inspector->data_ = data;
  inspector->entry_ = entry;
  inspector->dragView_->setImage(interface->icon());
  inspector->inspectEngine(mode);
  return inspector;
}

// Builds the widgets that stay with the inspector for its whole life. A reused inspector skips
// this and only exchanges what is in the container.
void EngineInspector::buildPanel(const std::string& nibName) {
  panel_ = new InspectorPanel(this);
  panel_->setObjectName(QString::fromStdString(nibName));
  auto* layout = new QVBoxLayout(panel_);
  layout->setContentsMargins(8, 8, 8, 8);
  layout->setSpacing(6);
  inspector_ = new InspectorView(panel_);
  inspector_->setObjectName("inspector");
  layout->addWidget(inspector_, 1);

  auto* extra = new QWidget(panel_);
  extra->setObjectName("extraControls");
  buildExtraControls(extra);
  // A widget without a layout was given no controls and is dropped, so that it takes no room in
  // the column.
  if (extra->layout())
    layout->addWidget(extra);
  else
    delete extra;

  // Taken in and out of the container by the switches.
  commentBox_ = new QWidget;
  commentBox_->setObjectName("commentBox");
  auto* commentLayout = new QVBoxLayout(commentBox_);
  commentLayout->setContentsMargins(0, 0, 0, 0);
  commentText_ = new QTextEdit(commentBox_);
  commentText_->setObjectName("commentText");
  commentText_->setAcceptRichText(false);
  commentText_->setFixedHeight(60);
  commentLayout->addWidget(commentText_);
  detailButtons_ = new QWidget;
  detailButtons_->setObjectName("detailButtons");
  auto* detailLayout = new QHBoxLayout(detailButtons_);
  detailLayout->setContentsMargins(0, 0, 0, 0);
  resetButton_ = new QPushButton(text("InspReset"), detailButtons_);
  resetButton_->setObjectName("resetButton");
  removeButton_ = new QPushButton(text("InspRemove"), detailButtons_);
  removeButton_->setObjectName("removeButton");
  detailLayout->addWidget(resetButton_);
  detailLayout->addStretch(1);
  detailLayout->addWidget(removeButton_);

  mainButtons_ = new QWidget(panel_);
  mainButtons_->setObjectName("mainButtons");
  auto* buttons = new QHBoxLayout(mainButtons_);
  buttons->setContentsMargins(0, 0, 0, 0);
  dragView_ = new EngineDragView(this, nibName == "ActionInspector", mainButtons_);
  dragView_->setObjectName("engineDragView");
  auto* switches = new QVBoxLayout;
  commentSwitch_ = new QCheckBox(text("InspComment"), mainButtons_);
  commentSwitch_->setObjectName("commentSwitch");
  detailButton_ = new QCheckBox(text("InspDetail"), mainButtons_);
  detailButton_->setObjectName("detailButton");
  // Expert mode sets only the starting state. Nothing here sets the switch again, so a reused
  // panel keeps the user's last choice.
  detailButton_->setChecked(expertMode());
  switches->addWidget(commentSwitch_);
  switches->addWidget(detailButton_);
  auto button = [&](const char* name, const std::string& key) {
    auto* b = new QPushButton(text(key), mainButtons_);
    b->setObjectName(name);
    // In a dialog a focused button would otherwise become the default and take the Return key from
    // OK.
    b->setAutoDefault(false);
    return b;
  };
  saveNewButton_ = button("saveNewButton", "InspSaveNew");
  saveButton_ = button("saveButton", "InspSet");
  applyButton_ = button("applyButton", "InspApply");
  okButton_ = button("okButton", "InspOK");
  okButton_->setDefault(true);
  buttons->addWidget(dragView_);
  buttons->addLayout(switches);
  buttons->addStretch(1);
  buttons->addWidget(saveNewButton_);
  buttons->addWidget(saveButton_);
  buttons->addWidget(applyButton_);
  buttons->addWidget(okButton_);
  layout->addWidget(mainButtons_);
  // The 16 is the left and right layout margin of 8 each, so the row of buttons fits the narrowest
  // panel.
  panel_->setMinContentSize(QSize(mainButtons_->sizeHint().width() + 16, 0));

  connect(saveNewButton_, &QPushButton::clicked, this, [this] { saveAs(); });
  connect(saveButton_, &QPushButton::clicked, this, [this] { set(); });
  connect(applyButton_, &QPushButton::clicked, this, [this] { apply(); });
  connect(okButton_, &QPushButton::clicked, this, [this] { goAndClose(); });
  connect(removeButton_, &QPushButton::clicked, this, [this] { remove(); });
  connect(resetButton_, &QPushButton::clicked, this, [this] { reset(); });
  connect(commentSwitch_, &QCheckBox::toggled, this, [this] { toggleComment(); });
  connect(detailButton_, &QCheckBox::toggled, this, [this] { toggleDetail(); });
  // Numbered names: several panels of one kind keep their own frames.
  panel_->setFrameAutosaveNameRoot(nibName);
}

void EngineInspector::inspectEngine(int mode) {
  // With kSetEntry all four buttons work; kEditorEntry leaves only the one that sets the entry,
  // and kImmediate only Apply and OK.
  applyButton_->setEnabled(mode != kEditorEntry);
  okButton_->setEnabled(mode != kEditorEntry);
  saveNewButton_->setEnabled(mode == kSetEntry);
  saveButton_->setEnabled(mode != kImmediate);
  // Counted down again in abort(), once for each session.
  entry_->incInEdit();
  placeInspectorInPanel();
  fetchData(*data_);
  // The title and the module's name, once when they are the same.
  const QString title = QString::fromStdString(data_->title().value_or(""));
  const QString module = QString::fromStdString(data_->moduleDisplayName());
  // The title "Soft" with the module "Blur" gives "Soft (Blur)"; an empty module name leaves the
  // title alone.
  panel_->setWindowTitle(title == module || module.isEmpty() ? title : QString("%1 (%2)").arg(title, module));
  interface_->willShowInspector();
  panel_->show();
  panel_->raise();
  panel_->activateWindow();
  if (QWidget* first = interface_->initialFirstResponder()) first->setFocus();
  // Held weakly so that the registered observer does not keep the interface alive; lock() holds it
  // while the call runs.
  std::weak_ptr<Interface> observed = interface_;
  NotificationCenter::defaultCenter().addObserver(this, "ContextSwitch", nullptr, [observed](const Notification&) {
    if (auto i = observed.lock()) i->contextSwitch();
  });
}

// Rebuilds the panel's middle part from the state of the two switches. The widgets move into a new
// container, the host takes it, and only then is the old one deleted. The order matters because Qt
// deletes children with their parent, and the views belong to the module's interface.
void EngineInspector::placeInspectorInPanel() {
  if (!interface_) return;
  // Painting stays off until the end, so the half-filled arrangement is not seen.
  panel_->setUpdatesEnabled(false);
  QWidget* view = interface_->inspectorView();
  QWidget* detail = interface_->detailView();
  detailButton_->setEnabled(detail != nullptr || detailButtons_ != nullptr);
  const bool details = detailButton_->isChecked();
  // Back out of the old container first, so it can go.
  auto* container = new QWidget;
  container->setObjectName("inspectorBox");
  auto* stack = new QVBoxLayout(container);
  stack->setContentsMargins(0, 0, 0, 0);
  stack->setSpacing(4);
  auto centred = [&](QWidget* w, QWidget** home) {
    if (!w) return;
    // Records the view's own parent the first time it is placed. On later calls the parent is our
    // container, which must not be recorded: it is deleted below, and giveViewsBack() would then
    // use a dangling pointer.
    if (!*home && w->parentWidget() && w->parentWidget() != container_) *home = w->parentWidget();
    w->setParent(container);
    stack->addWidget(w, 0, Qt::AlignHCenter);
    // Qt hides a widget when its parent changes, so it has to be shown again.
    w->show();
  };
  if (commentSwitch_->isChecked()) {
    commentBox_->setParent(container);
    stack->addWidget(commentBox_);
    commentBox_->show();
  } else {
    // Without a parent the box outlives the old container and can be put back when the switch is
    // turned on.
    commentBox_->setParent(nullptr);
  }
  centred(view, &inspectorViewHome_);
  if (details && detail) {
    centred(detail, &detailViewHome_);
  } else if (detail && detail->parentWidget() == container_) {
    // A detail view that was showing goes home before the old container is deleted. One that was
    // not placed is left alone.
    detail->setParent(detailViewHome_);
    detail->hide();
  }
  // Reset and Remove follow the switch even when the module has no detail view.
  if (details) {
    detailButtons_->setParent(container);
    stack->addWidget(detailButtons_);
    detailButtons_->show();
  } else {
    detailButtons_->setParent(nullptr);
  }
  container->setMinimumWidth(mainButtons_->sizeHint().width() - 1);
  // The host takes the container at the container's own size.
  container->adjustSize();
  inspector_->setFixedSize(container->size());
  inspector_->setInspector(container);
  delete container_;
  container_ = container;
  panel_->setUpdatesEnabled(true);
  panel_->adjustSize();
  // The panel shrinks as well as grows with its content, but not below the minimum set in
  // buildPanel().
  panel_->resize(panel_->sizeHint().expandedTo(panel_->minContentSize()));
}

// Returns the borrowed views to their recorded parents; a view that had none ends up without a
// parent. The records are then cleared, so that the next module's views record their own. Needs
// interface_, so it runs before that is released.
void EngineInspector::giveViewsBack() {
  if (!interface_) return;
  auto back = [](QWidget* w, QWidget* home) {
    if (!w) return;
    w->hide();
    w->setParent(home);
  };
  back(interface_->inspectorView(), inspectorViewHome_);
  back(interface_->detailView(), detailViewHome_);
  inspectorViewHome_ = detailViewHome_ = nullptr;
}

void EngineInspector::fetchData(const EngineData& data) { commentText_->setPlainText(QString::fromStdString(data.comment())); }

// Writes the controls into the given data without touching the entry. The comment goes last, so
// the text field wins over a comment the module may have set.
void EngineInspector::setDataNoSave(EngineData& data) const {
  if (interface_) interface_->modifyDataToReflectSettings(data);
  data.setComment(commentText_->toPlainText().toStdString());
}

// Reads the controls into a fresh copy, so that apply, saveAs and a drop leave data_ unchanged.
// Null when the inspector is idle.
std::shared_ptr<EngineData> EngineInspector::dataReflectingCurrentSettings() const {
  if (!data_) return nullptr;
  auto copy = data_->copy();
  setDataNoSave(*copy);
  return copy;
}

void EngineInspector::apply() {
  auto data = dataReflectingCurrentSettings();
  if (!data) return;
  if (DocMgr* documents = DocMgr::sharedInstance())
    documents->processEngine(data);
  else
    DocMgr::beep();
}

void EngineInspector::goAndClose() {
  apply();
  panel_->close();
}

void EngineInspector::set() {
  if (!data_ || !entry_) return;
  // The working copy can be changed directly, as abort() discards it below.
  setDataNoSave(*data_);
  auto entry = entry_;
  // The entry takes the new settings before it is flushed and announced as edited.
  entry->setData(data_);
  ActionManager::flushDataFromEntry(entry.get());
  if (ActionManager* manager = ActionManager::managerWithEntry(entry.get())) manager->selectEntries({entry});
  NotificationCenter::defaultCenter().postNotificationName("ActionEdited", entry.get());
  abort();
}

void EngineInspector::saveAs() {
  if (!data_ || !entry_) return;
  auto entry = entry_;
  auto copy = std::dynamic_pointer_cast<EngineEntry>(entry->copy());
  // The settings are read before abort(), which releases data_ and interface_. The local reference
  // keeps the entry itself for the root() call below.
  auto data = dataReflectingCurrentSettings();
  ActionManager* manager = ActionManager::managerWithEntry(entry.get());
  abort();
  if (!copy || !data || !manager) return;
  copy->setData(data);
  manager->copyEntries({copy}, entry->root(), true);
}

// Closes the panel before the entry is removed, so a "DeleteAction" for it finds this inspector
// already idle. The local reference keeps the entry after abort() has let go of it.
void EngineInspector::remove() {
  auto entry = entry_;
  abort();
  if (!entry) return;
  if (ActionManager* manager = ActionManager::managerWithEntry(entry.get())) manager->removeEntries({entry});
}

// Puts the defaults into the working copy and then shows them in the controls. The entry keeps its
// saved settings until set() is used.
void EngineInspector::reset() {
  if (!data_ || !interface_) return;
  interface_->modifyDataToReflectDefaults(*data_);
  interface_->updateToReflectEngineData(*data_);
  commentText_->setPlainText(QString::fromStdString(data_->comment()));
  resetExtraControls();
}

void EngineInspector::toggleComment() { placeInspectorInPanel(); }

void EngineInspector::toggleDetail() { placeInspectorInPanel(); }

// Ends the session without saving. A second call returns at once because entry_ is already null,
// so the edit count drops only once and the inspector is not listed as idle twice.
void EngineInspector::abort() {
  if (!entry_) return;
  NotificationCenter::defaultCenter().removeObserver(this, "ContextSwitch", nullptr);
  // The interface is told while its views are still in the panel.
  if (interface_) interface_->willCloseInspector();
  panel_->hide();
  entry_->decInEdit();
  entry_.reset();
  data_.reset();
  busy().erase(std::remove(busy().begin(), busy().end(), this), busy().end());
  idle().insert(idle().begin(), this);
  inspector_->invalidate();
  giveViewsBack();
  // The switch boxes are ours; the container goes with the module's views out.
  commentBox_->setParent(nullptr);
  detailButtons_->setParent(nullptr);
  delete container_;
  container_ = nullptr;
  // Released last, since giveViewsBack() reaches the views through it.
  interface_.reset();
}

// Closes the inspectors of removed entries, the latest opened first. An entry also counts when
// something above it was removed, so deleting a group closes the panels of what it held.
void EngineInspector::enginesRemoved(const ObjMgrEntryList& entries) {
  // A copy, because abort() erases from the busy list and would invalidate the iterators of this
  // loop.
  const auto shown = busy();
  for (auto it = shown.rbegin(); it != shown.rend(); ++it) {
    EngineInspector* inspector = *it;
    if (!inspector->entry_) continue;
    for (const auto& removed : entries)
      if (removed && inspector->entry_->isDescendantOf(removed.get())) {
        inspector->abort();
        // Needed because abort() has cleared entry_, which the next test would dereference.
        break;
      }
  }
}
