/*
 * Keeps the list of open documents and carries out commands on the selected ones. Documents enter
 * and leave docs_ through the NewDocument and DocDied notifications, once awakeFromNib has
 * registered for them. A change of the list posts one coalesced notification, whose handler later
 * rebuilds the panel and calls update, which moves the active document to the front of docs_.
 * Commands take their targets from selectedDocuments. Operations become engines added to a
 * document as jobs or, for batch documents, data kept in their queue.
 */
#include "app/documents/DocMgr.h"

#include <QApplication>
#include <QPushButton>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <filesystem>
#include <map>
#include <system_error>

#include "app/documents/DocMgrPanel.h"
#include "app/documents/Quitter.h"
#include "app/io/IOManager.h"
#include "app/io/SaveEngine.h"
#include "app/shell/Orvella3.h"
#include "document/documents/Document.h"
#include "document/documents/DocumentWindowController.h"
#include "document/documents/QueueDocument.h"
#include "document/layers/LayerEnvironment.h"
#include "engine/core/Action.h"
#include "engine/core/ActionData.h"
#include "engine/core/ActionEngine.h"
#include "engine/core/EngineData.h"
#include "engine/jobs/Scheduler.h"
#include "engine/jobs/ThreadState.h"
#include "kit/FilledFormat.h"
#include "kit/HVDefaults.h"
#include "kit/MemoryManagement.h"
#include "kit/StringPaths.h"
#include "platform/ClassRegistry.h"
#include "platform/NotificationCenter.h"
#include "platform/NotificationQueue.h"
#include "platform/WindowFrameAutosave.h"
#include "raster/OBitmap.h"
#include "raster/UndoHistory.h"
#include "ui/tools/ToolEvents.h"
#include "ui/window/DocView.h"

namespace {

// Set by the constructor, so a second manager replaces the first. A destructor clears it only if
// it still points to the manager being destroyed.
DocMgr* instance = nullptr;
int beepCount = 0;

// Ties updateAll to delayedUpdateAll; the queue merges waiting posts by this name.
const std::string delayedUpdateName = "_Private_DocManagerDelayedUpdate";
const std::string panelOpenKey = "DocMgrOpen";
// Its conversions are "@@d@", the pattern copyName demands of a localized format.
const char* const builtInCopyFormat = "%@%@Copy %d of %@";

std::function<void(const std::shared_ptr<EngineData>&)>& actionHistory() {
  static std::function<void(const std::shared_ptr<EngineData>&)> record;
  return record;
}

std::string localized(const std::string& key) { return LayerEnvironment::current().localizedString(key); }

// The path as the file system finds it: tilde expanded, links resolved as
// far as the path exists.
std::string resolvedPath(const std::string& path) {
  const std::filesystem::path expanded(stringByExpandingTildeInPath(path));
  std::error_code error;
  auto resolved = std::filesystem::weakly_canonical(expanded, error);
  // Resolving can fail, for instance on a loop of links. The path is then tidied as text only, so
  // that /a/../b.tif still compares equal to /b.tif.
  if (error) resolved = expanded.lexically_normal();
  // Trailing slashes are dropped below so that /a/b/ and /a/b compare equal; the root keeps its
  // one slash.
  std::string text = resolved.string();
  while (text.size() > 1 && text.back() == '/') text.pop_back();
  return text;
}

}  // namespace

// The application installs its own answers there; tests install theirs.
DocumentQuery* DocMgr::activeContext() { return LayerEnvironment::current().activeContext(); }

namespace {

// Gives null for a null pointer, and also for a document that no shared_ptr owns any longer.
std::shared_ptr<Document> shared(Document* document) {
  return document ? document->weak_from_this().lock() : nullptr;
}

// The conversions of a format string, in order ('@', 'd', ...); "%%" is a
// literal. Nothing for a format that ends inside a conversion.
std::optional<std::string> conversionsOf(const std::string& format) {
  std::string kinds;
  for (size_t i = 0; i < format.size(); ++i) {
    if (format[i] != '%') continue;
    // Steps on to the character after the percent sign; a format that ends there is rejected.
    // "%@%@Copy %d of %@" gives "@@d@".
    if (++i == format.size()) return std::nullopt;
    if (format[i] != '%') kinds += format[i];
  }
  return kinds;
}

}  // namespace

// One set of hooks for the whole process. A hook may be unset, so test it before calling it.
DocMgr::Files& DocMgr::files() {
  static Files hooks;
  return hooks;
}

DocMgr::DocMgr() { instance = this; }

DocMgr::~DocMgr() {
  // The observers go first, so that no notification reaches a manager being taken apart. The
  // autosaver captures this and has to go as well.
  NotificationCenter::defaultCenter().removeObserver(this);
  DocView::setAutosaver(nullptr);
  delete panel_;
  if (instance == this) instance = nullptr;
}

namespace {

// Held inside a function because setApplicationMaker is called while another file's globals are
// being initialised, possibly before the globals of this file exist.
std::function<DocMgr*()>& applicationMaker() {
  static std::function<DocMgr*()> maker;
  return maker;
}

}  // namespace

DocMgr* DocMgr::sharedInstance() {
  // The maker's result is not needed, since constructing a manager sets instance. If it makes
  // none, the answer is null.
  if (!instance && applicationMaker()) applicationMaker()();
  return instance;
}

DocMgr* DocMgr::existingInstance() { return instance; }

void DocMgr::setApplicationMaker(std::function<DocMgr*()> maker) { applicationMaker() = std::move(maker); }

// Can be called again: observing_ guards the registrations and panel_ the window. After terminate,
// or after a cancelled quit, a second call restores the observers without making a second panel.
void DocMgr::awakeFromNib() {
  if (!observing_) {
    auto& center = NotificationCenter::defaultCenter();
    center.addObserver(this, "ContextSwitch", nullptr, [this](const Notification&) { update(); });
    center.addObserver(this, "NewDocument", nullptr, [this](const Notification& n) { newDoc(n); });
    center.addObserver(this, "DocDied", nullptr, [this](const Notification& n) { deadDoc(n); });
    // A renamed document (Save As) shows its new name.
    center.addObserver(this, "NewDocName", nullptr, [this](const Notification& n) {
      if (listed(n.object)) updateAll();
    });
    center.addObserver(this, delayedUpdateName, nullptr, [this](const Notification&) { delayedUpdateAll(); });
    center.addObserver(this, "NSApplicationDidFinishLaunchingNotification", nullptr,
                       [this](const Notification&) { applicationDidLaunch(); });
    observing_ = true;
  }
  installBatchReporter();
  // The Save answer of a window's close question saves through here. The
  // window keeps its close pending until the save job has ended and closes
  // only when it left the document saved, so it is handed the queued save
  // rather than made to wait inside its close.
  DocView::setAutosaver([this](Document& document) { return !saveDocuments({shared(&document)}).empty(); });
  // Widgets need a QApplication. Without one the manager works with no panel, so code that uses
  // panel_ must allow for null.
  if (!panel_ && qobject_cast<QApplication*>(QCoreApplication::instance())) {
    panel_ = new DocMgrPanel;
    setFrameAutosaveName(panel_, "DocManager");
    panel_->onDoubleClick = [this](int stamp) { pressed2(stamp); };
    panel_->onShow = [this] { activate(); };
    DocBrowser* browser = panel_->browser();
    browser->setOwner(this);
    browser->actionRows = [this] { return actionRows(); };
    // The panel is the context object of both connections, so they end when it is deleted.
    QObject::connect(panel_->scheduleButton(), &QPushButton::toggled, panel_, [this] { toggleScheduler(); });
    QObject::connect(panel_->execButton(), &QPushButton::clicked, panel_, [this] { execute(); });
  }
  activate();
}

void DocMgr::applicationDidLaunch() {
  if (HVBoolForKey(panelOpenKey)) openWindow();
}

void DocMgr::terminate() {
  HVRegisterBool(panelOpenKey, panel_ && panel_->isVisible());
  // Unchecking emits toggled and so runs toggleScheduler, which takes down the queue's own
  // observer and the browser's action.
  if (panel_) panel_->scheduleButton()->setChecked(false);  // the queue mode is left
  NotificationCenter::defaultCenter().removeObserver(this);
  // Lets a later awakeFromNib register the observers again.
  observing_ = false;
}

namespace {

// Null when there is no context or its controller is not a DocView; callers have to expect that.
DocView* activeDocView() {
  DocumentQuery* context = DocMgr::activeContext();
  return context ? dynamic_cast<DocView*>(context->viewController()) : nullptr;
}

}  // namespace

QWidget* DocMgr::window() const { return panel_; }

bool DocMgr::isPanelMain() const {
  if (!panel_ || !panel_->isVisible()) return false;
  if (panel_->isActiveWindow()) return true;
  // Still main while a panel (an action set, an inspector) is the key window.
  const Orvella3* application = Orvella3::application();
  return application && application->mainWindow() == panel_;
}

void DocMgr::openWindow() {
  if (!panel_) return;
  panel_->show();
  panel_->raise();
  panel_->activateWindow();
}

void DocMgr::activate() { update(); }

// ---- Queries ----

DocMgr::DocumentList DocMgr::selectedDocuments() const {
  DocumentList selected;
  // The panel's selection counts only while the panel is the main window; otherwise the active
  // document alone is selected. With the panel main and no row selected the result is empty and
  // does not fall back to the active document.
  if (isPanelMain()) {
    for (int stamp : panel_->selectedStamps())
      if (auto document = documentWithUniqueStamp(stamp)) selected.push_back(std::move(document));
    return selected;
  }
  if (DocumentQuery* context = activeContext())
    if (auto document = shared(context->document())) selected.push_back(std::move(document));
  return selected;
}

std::shared_ptr<Document> DocMgr::documentWithUniqueStamp(int stamp) const {
  for (const auto& document : docs_)
    if (document->uniqueStamp() == stamp) return document;
  return nullptr;
}

std::shared_ptr<Document> DocMgr::documentNamed(const std::string& name) const {
  // Folders are ignored: /a/x.tif and /b/x.tif both match x.tif, and the one nearer the front of
  // docs_ wins.
  const std::string wanted = pathLastComponent(name);
  for (const auto& document : docs_)
    if (pathLastComponent(document->documentName()) == wanted) return document;
  return nullptr;
}

std::shared_ptr<Document> DocMgr::documentWithAbsolutePath(const std::string& path) const {
  // Both sides are resolved, so a document opened through a link is found by the path of the real
  // file.
  const std::string wanted = resolvedPath(path);
  for (const auto& document : docs_)
    if (resolvedPath(document->documentName()) == wanted) return document;
  return nullptr;
}

// update puts the active document in front. A new document joins at the back and moves up once it
// becomes active.
std::shared_ptr<Document> DocMgr::mostRecentDocument() const { return docs_.empty() ? nullptr : docs_.front(); }

bool DocMgr::hasIdleSelection() const {
  const auto selected = selectedDocuments();
  // One idle document is enough, and an empty selection gives false.
  return std::any_of(selected.begin(), selected.end(), [](const auto& d) { return d->isIdle(); });
}

bool DocMgr::hasRevertableSelection() const {
  const auto selected = selectedDocuments();
  return std::any_of(selected.begin(), selected.end(), [](const auto& d) { return d->isRevertable(); });
}

bool DocMgr::testCanSomewhat(const std::function<bool(const Document&)>& test) const {
  const auto selected = selectedDocuments();
  // Both conditions must hold for the same document: a busy one that could undo beside an idle one
  // that could not gives false.
  return std::any_of(selected.begin(), selected.end(), [&test](const auto& d) { return d->isIdle() && test(*d); });
}

bool DocMgr::canUndo() const {
  return testCanSomewhat([](const Document& d) { return d.canUndo(); });
}

bool DocMgr::canRedo() const {
  return testCanSomewhat([](const Document& d) { return d.canRedo(); });
}

void DocMgr::dispatchMessageToDocs(const std::function<void(Document&)>& message) const {
  // The loop runs over a list of its own whose shared pointers keep the documents alive, so a
  // message may close a document and change docs_ meanwhile. The other loops over
  // selectedDocuments rely on this too.
  for (const auto& document : selectedDocuments()) message(*document);
}

void DocMgr::sendMessageToSelf(const std::function<void(DocMgr&, const std::shared_ptr<Document>&)>& message) {
  for (const auto& document : selectedDocuments()) message(*this, document);
}

void DocMgr::sendArrayMessageToSelf(const std::function<void(DocMgr&, const DocumentList&)>& message) {
  message(*this, selectedDocuments());
}

// ---- The list and the panel ----

std::shared_ptr<Document> DocMgr::listed(const void* document) const {
  // Compares addresses only, so the pointer is not followed before it is known to be in the list.
  for (const auto& d : docs_)
    if (d.get() == document) return d;
  return nullptr;
}

void DocMgr::newDoc(const Notification& notification) {
  // The same announcement can arrive twice, because the observer in DocMgr+Application passes on
  // the one that led to the manager being made.
  if (listed(notification.object)) return;
  auto document = shared(const_cast<Document*>(static_cast<const Document*>(notification.object)));
  if (!document) return;
  docs_.push_back(std::move(document));
  updateAll();
}

void DocMgr::deadDoc(const Notification& notification) {
  auto it = std::find_if(docs_.begin(), docs_.end(), [&](const auto& d) { return d.get() == notification.object; });
  if (it == docs_.end()) return;
  // The document may be in the middle of its last close: it goes when that ends.
  const auto keep = *it;
  docs_.erase(it);
  // Runs while keep holds the document, as the batch report still reads its name and state.
  batchDocumentDied(keep.get());
  updateAll();
}

void DocMgr::updateAll() {
  // Opening ten documents in a row costs one rebuild of the panel: posts of the same name are
  // merged and delivered when the event loop is idle.
  NotificationQueue::defaultQueue().enqueueNotification(Notification{delayedUpdateName, nullptr, {}},
                                                        NotificationQueue::PostWhenIdle,
                                                        NotificationQueue::CoalescingOnName);
}

void DocMgr::delayedUpdateAll() {
  reloadPanel();
  update();
}

DocMgr::DocumentList DocMgr::visibleDocumentsSorted() const {
  DocumentList shown;
  std::copy_if(docs_.begin(), docs_.end(), std::back_inserter(shown),
               [](const auto& d) { return d->isVisibleInDocManager(); });
  // By the names shown, which for batch documents are their files' names.
  auto shownName = [](const Document& d) { return QString::fromStdString(pathLastComponent(d.documentName())); };
  // Names that differ only in case compare equal; the stable sort leaves those in their docs_
  // order.
  std::stable_sort(shown.begin(), shown.end(), [&](const auto& a, const auto& b) {
    return shownName(*a).compare(shownName(*b), Qt::CaseInsensitive) < 0;
  });
  return shown;
}

void DocMgr::reloadPanel() {
  if (!panel_) return;
  std::vector<DocMgrPanel::Row> rows;
  for (const auto& document : visibleDocumentsSorted()) {
    const auto* queued = dynamic_cast<QueueDocument*>(document.get());
    rows.push_back({pathLastComponent(document->documentName()), document->uniqueStamp(), queued != nullptr,
                    queued && scheduling_ && !queued->isLaunched()});
  }
  panel_->setRows(rows);
}

void DocMgr::update() {
  DocumentQuery* context = activeContext();
  Document* document = context ? context->document() : nullptr;
  if (!document) {
    // Without an active document the path is reset and the order of docs_ stays as it was.
    if (panel_) panel_->setPath("/");
    return;
  }
  auto it = std::find_if(docs_.begin(), docs_.end(), [document](const auto& d) { return d.get() == document; });
  // Moves the active document alone and keeps the order of the rest: A, B, C with C active becomes
  // C, A, B.
  if (it != docs_.end()) std::rotate(docs_.begin(), it, it + 1);
  const std::string name = pathLastComponent(document->documentName());
  if (panel_ && !name.empty()) panel_->setPath("/" + name);
}

void DocMgr::pressed2(int stamp) {
  auto document = documentWithUniqueStamp(stamp);
  if (!document) return;
  if (dynamic_cast<QueueDocument*>(document.get())) {
    beep();
    return;
  }
  if (document->documentViews().empty()) return;
  if (QWidget* window = document->documentViews().front()->window()) {
    window->show();
    window->raise();
  }
}

// ---- Menu commands ----

void DocMgr::save() { saveDocuments(selectedDocuments()); }

void DocMgr::saveAs() { saveDocumentAs(selectedDocuments(), true); }

void DocMgr::saveTo() { saveDocumentAs(selectedDocuments(), false); }

void DocMgr::revert() {
  for (const auto& document : selectedDocuments()) revertDocument(document);
}

void DocMgr::close() {
  for (const auto& document : selectedDocuments()) document->close();
}

void DocMgr::closeAll() {
  // The callback waits for the saves to end, because the documents are closed right afterwards.
  const bool goOn = Quitter::newList(docs_, [this](const DocumentList& d) { return saveDocumentsAndWait(d); },
                                     localized("CloseAll"));
  if (!goOn) return;
  const DocumentList all = docs_;  // closing takes documents off the list
  // Goes from the back, so the most recently active document closes last.
  for (auto it = all.rbegin(); it != all.rend(); ++it) (*it)->close();
}

void DocMgr::duplicate() {
  for (const auto& document : selectedDocuments()) duplicateDocument(*document);
}

void DocMgr::undo() {
  for (const auto& document : selectedDocuments()) document->undo();
}

void DocMgr::redo() {
  for (const auto& document : selectedDocuments()) document->redo();
}

void DocMgr::freeUndo() {
  const auto selected = selectedDocuments();
  if (selected.empty()) {
    beep();
    return;
  }
  for (const auto& document : selected) document->undoHistory().freeLevels();
  // Posted once after the loop, and merged with others of its name, however many documents were
  // selected.
  NotificationQueue::defaultQueue().enqueueNotification(Notification{"FullInspectorUpdate", nullptr, {}},
                                                        NotificationQueue::PostWhenIdle,
                                                        NotificationQueue::CoalescingOnName);
}

void DocMgr::redraw() {
  for (const auto& document : selectedDocuments()) document->displayAll();
}

void DocMgr::toggleRulers() {
  if (DocView* view = activeDocView()) view->toggleRulers();
}

void DocMgr::fullWindow() {
  if (DocView* view = activeDocView()) view->fullWindow();
}

bool DocMgr::performCommand(const std::string& name) {
  static const std::map<std::string, void (DocMgr::*)()> commands = {
      {"save", &DocMgr::save},         {"saveAs", &DocMgr::saveAs},
      {"saveTo", &DocMgr::saveTo},     {"revert", &DocMgr::revert},
      {"close", &DocMgr::close},       {"closeAll", &DocMgr::closeAll},
      {"duplicate", &DocMgr::duplicate}, {"undo", &DocMgr::undo},
      {"redo", &DocMgr::redo},         {"freeUndo", &DocMgr::freeUndo},
      {"redraw", &DocMgr::redraw},     {"toggleRulers", &DocMgr::toggleRulers},
      {"fullWindow", &DocMgr::fullWindow}, {"openWindow", &DocMgr::openWindow},
  };
  // A name missing from the table is offered to the active view as an edit command, and that
  // call's answer is returned.
  const auto command = commands.find(name);
  // The edit commands belong to the active window's document view.
  if (command == commands.end()) return ToolEvents::performEditCommand(activeDocView(), name);
  (this->*command->second)();
  // True says that the name is known, not that something happened: save with nothing selected
  // returns true as well.
  return true;
}

bool DocMgr::validateMenuItem(int tag, bool currentlyEnabled) const {
  // The validate function in DocMgr+Application lists the tags 100 and 200 to 203 once more, so a
  // new tag has to be added in both places.
  switch (tag) {
    case -1:
    case 0:
      return true;
    case 100:
      return !selectedDocuments().empty();
    case 200:
      return hasIdleSelection();
    case 201:
      return canUndo();
    case 202:
      return canRedo();
    case 203:
      // Reverting closes the document: never one with jobs.
      return testCanSomewhat([](const Document& d) { return d.isRevertable(); });
    default:
      return currentlyEnabled;
  }
}

// ---- Operations ----

void DocMgr::setActionHistory(std::function<void(const std::shared_ptr<EngineData>&)> record) {
  actionHistory() = std::move(record);
}

void DocMgr::addToActionHistory(const std::shared_ptr<EngineData>& data) {
  if (data && actionHistory()) actionHistory()(data);
}

void DocMgr::processEngine(const std::shared_ptr<EngineData>& data) { processEngine(selectedDocuments(), data); }

void DocMgr::processEngine(const DocumentList& documents, const std::shared_ptr<EngineData>& data) {
  if (!data) return;
  // Recorded once per operation, whatever the number of documents, and even when there are none.
  if (actionHistory()) actionHistory()(data);
  for (const auto& document : documents) addEngineData(data, document);
}

std::shared_ptr<Engine> DocMgr::addEngineData(const std::shared_ptr<EngineData>& data,
                                              const std::shared_ptr<Document>& document) {
  if (!document || !data) return nullptr;
  // A batch document only keeps the data for its later run. The null returned here therefore does
  // not mean a refusal, but callers that count engines see no job.
  if (auto* batch = dynamic_cast<VirtDocument*>(document.get())) {
    batch->addEngineData(data);
    return nullptr;
  }
  auto engine = data->engineForLevel(1);
  if (!engine) {
    refuse(*data);
    return nullptr;
  }
  const auto& views = document->documentViews();
  // The context is the first view, or null for a document without views. It and the document are
  // set before addJob hands the engine over.
  engine->setContext(views.empty() ? nullptr : views.front().get());
  engine->setDocument(document.get());
  document->addJob(engine);
  return engine;
}

void DocMgr::processMaskAction(const std::shared_ptr<ActionData>& data) {
  processMaskAction(selectedDocuments(), data);
}

void DocMgr::processMaskAction(const DocumentList& documents, const std::shared_ptr<ActionData>& data) {
  if (!data) return;
  for (const auto& document : documents) {
    if (!document) continue;
    if (auto* batch = dynamic_cast<VirtDocument*>(document.get())) {
      // The flag goes on the data object itself, because the queue stores that object and no
      // engine is made at this point.
      data->setIsMaskAction(true);
      batch->addEngineData(data);
      continue;
    }
    std::shared_ptr<Engine> engine = data->maskAction();
    // A refusal concerns this document only; the loop goes on with the next.
    if (!engine) {
      refuse(*data);
      continue;
    }
    const auto& views = document->documentViews();
    engine->setContext(views.empty() ? nullptr : views.front().get());
    engine->setDocument(document.get());
    document->addJob(engine);
  }
}

// ---- Saving ----

std::shared_ptr<Engine> DocMgr::addSaveEngineToDocument(const std::shared_ptr<Document>& document,
                                                        const PlistValue& info) {
  // A save is described as engine data like other operations, so for a queue document it becomes
  // one more queued step. It goes straight to addEngineData and thus stays out of the action
  // history.
  auto data = std::make_shared<EngineData>();
  data->setObject(PlistValue("SaveEngine"), engineKey);
  data->setObject(PlistValue(localized("Save")), titleKey);
  data->setObject(info, "Parameters");
  return addEngineData(data, document);
}

std::vector<std::shared_ptr<Engine>> DocMgr::saveDocuments(const DocumentList& documents) {
  std::vector<std::shared_ptr<Engine>> saves;
  // Collects the documents that cannot be saved silently, either because they are not revertable
  // or because the hook is unset or gave nil. They follow as Save As once the silent saves are
  // under way, so the engines returned need not be in the order of the documents.
  DocumentList withPanel;
  for (const auto& document : documents) {
    PlistValue info;
    if (document->isRevertable() && files().silentOutputInfoForDocument)
      info = files().silentOutputInfoForDocument(*document);
    if (info.isNil()) {
      withPanel.push_back(document);
      continue;
    }
    if (auto save = addSaveEngineToDocument(document, info)) saves.push_back(std::move(save));
  }
  for (auto& save : saveDocumentAs(withPanel, true)) saves.push_back(std::move(save));
  return saves;
}

std::vector<std::shared_ptr<Engine>> DocMgr::saveDocumentAs(const DocumentList& documents, bool takeName) {
  std::vector<std::shared_ptr<Engine>> saves;
  for (const auto& document : documents) {
    PlistValue info;
    // takeName is only passed on to the hook: saveAs gives true and saveTo false. With no hook
    // set, info stays nil and nothing is saved.
    if (files().outputInfoForDocument) info = files().outputInfoForDocument(*document, takeName);
    if (info.isNil()) continue;  // cancelled
    if (auto save = addSaveEngineToDocument(document, info)) saves.push_back(std::move(save));
  }
  return saves;
}

bool DocMgr::saveDocumentsAndWait(const DocumentList& documents) {
  const auto saves = saveDocuments(documents);
  // Waits before the counts are compared, so that the saves which did start have ended in either
  // case.
  const bool saved = waitForSaves(saves);
  // A cancelled panel or a refused engine leaves saves shorter than documents: two saves for three
  // documents give false even if both files were written. An empty list gives true.
  return saved && saves.size() == documents.size();
}

bool DocMgr::autosaveDocument(const std::shared_ptr<Document>& document) {
  if (!document) return false;
  return saveDocumentsAndWait({document});
}

bool DocMgr::waitForSaves(const std::vector<std::shared_ptr<Engine>>& saves) {
  auto pending = [&saves] {
    // Read afresh at each call. The engines are compared by address, which is sound because saves
    // keeps them alive and their addresses cannot be reused.
    const auto states = Scheduler::sharedInstance().threadPool().listThreadStates();
    for (const auto& save : saves)
      for (const auto& state : states)
        if (state->engine == save.get()) return true;
    return false;
  };
  if (pending()) {
    // The job reports through the main thread's event loop; a stopped job
    // leaves its list without a report, so the lists are what is watched.
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
      if (!pending()) loop.quit();
    });
    // Looks every 10 milliseconds. The loop goes on handling events, so other commands can run and
    // docs_ can change before this method returns.
    poll.start(10);
    loop.exec();
  }
  // Leaving the lists is not success, since stopped jobs leave them too. Each job must be a
  // SaveEngine with a true result.
  return std::all_of(saves.begin(), saves.end(), [](const auto& save) {
    const auto* job = dynamic_cast<const SaveEngine*>(save.get());
    return job && job->result();
  });
}

// ---- Reverting and duplicating ----

void DocMgr::revertDocument(const std::shared_ptr<Document>& document) {
  if (!document || !document->isRevertable()) return;
  // The close below must not meet running jobs, so a busy document is refused with a beep.
  if (!document->isIdle()) {
    beep();
    return;
  }
  // Copied before the close, after which the document need not be usable any more.
  const std::string name = document->documentName();
  document->closeForRevert();
  if (files().openDocuments) {
    files().openDocuments({name});
    return;
  }
  // Without the file manager: bring a document that stayed open forward,
  // else read the file again.
  if (auto open = documentWithAbsolutePath(name)) {
    pressed2(open->uniqueStamp());
    return;
  }
  Document::initFromFile(name);
}

std::string DocMgr::copyName(const std::string& format, const std::string& sourceName, int counter) {
  const auto conversions = conversionsOf(format);
  // The arguments are fixed as folder, slash, counter and file name. A localized format with other
  // conversions, or in another order, would mix them up, so the built-in one takes its place.
  // /pics/cat.tif with counter 2 becomes /pics/Copy 2 of cat.tif.
  const std::string& used = conversions && *conversions == "@@d@" ? format : std::string(builtInCopyFormat);
  const std::string arguments[] = {pathDeletingLastComponent(sourceName), "/", std::to_string(counter),
                                   pathLastComponent(sourceName)};
  std::string name;
  size_t next = 0;
  for (size_t i = 0; i < used.size(); ++i) {
    if (used[i] != '%') {
      name += used[i];
      continue;
    }
    // Both possible formats have four conversions and do not end in a lone percent sign, so
    // neither this step nor next can run past the end.
    ++i;
    if (used[i] == '%')
      name += '%';
    else
      name += arguments[next++];
  }
  return name;
}

std::shared_ptr<Document> DocMgr::duplicateDocument(Document& source) {
  std::shared_ptr<Document> copy;
  {
    HVZone* zone = HVCreateDedicatedZone(true);
    const BitmapZoneScope bitmaps(zone);
    // The copy is made by archiving the source and setting up a new document from that data. If
    // either fails, null is returned before a name or a view exists.
    const auto data = source.archivedRepresentation();
    copy = allocWithDedicatedZone<Document>(zone);
    // A failed copy takes its zone with it.
    if (data.empty() || !copy->setupFromArchivedRepresentationInData(data)) return nullptr;
  }
  // Named after the zone scope has ended and before the view is made, so the view starts out with
  // the final name.
  copy->setDocumentName(copyName(localized("CopyNOf"), source.documentName(), source.nextCopyCounter()));
  copy->spawnView();
  return copy;
}

// ---- Beeps ----

void DocMgr::beep() {
  // Counted even without a QApplication, when no sound is made.
  ++beepCount;
  if (qobject_cast<QApplication*>(QCoreApplication::instance())) QApplication::beep();
}

int DocMgr::beeps() { return beepCount; }

void DocMgr::refuse(const EngineData& data) {
  std::string reason;
  const auto* action = dynamic_cast<const ActionData*>(&data);
  // The reason comes from a probe object of the action's class. If the data is not an ActionData,
  // names no class, or the class cannot be created, the reason stays empty and a beep is all the
  // user gets.
  if (const auto actionClass = data.actionClass(); action && actionClass)
    if (auto probe = ClassRegistry::shared().create<Action>(*actionClass)) reason = probe->refusalReason(*action);
  if (reason.empty()) return beep();
  // The alert names the title, or else the module; with neither the name is empty.
  const std::string title = data.title().value_or(data.module().value_or(std::string()));
  IOManager::sharedInstance().showAlert(localized("ActionRefused"),
                                        filledFormat(localized("ActionRefusedMsg"), {title, reason}));
}
