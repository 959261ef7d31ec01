#pragma once
// The document manager: the one list of every open document, most recently
// activated first, and the panel that shows it. Document commands (save,
// revert, close, duplicate, undo) and every operation applied from an
// action manager go to the selected documents: the rows selected in the
// panel while the panel is the main window, otherwise the document of the
// active context. Operations and saves become jobs of those documents.
//
// One instance, made by the application at start-up; sharedInstance answers
// it and nothing is created on demand. Main thread only.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/documents/DocBrowser.h"
#include "platform/Notification.h"
#include "platform/PropertyList.h"

class ActionData;
class DocMgrPanel;
class Document;
class DocumentQuery;
class Engine;
class EngineData;
class QWidget;

class DocMgr {
 public:
  using DocumentList = std::vector<std::shared_ptr<Document>>;

  // What the manager asks of the file manager (IOManager) for saving and
  // reverting. Empty entries answer no parameters (a cancelled panel) and,
  // for opening, read the file into a new document directly.
  struct Files {
    // The document's stored or derived save parameters; nil when it has none.
    std::function<PlistValue(Document&)> silentOutputInfoForDocument;
    // The save panel; nil when the user cancels.
    std::function<PlistValue(Document&, bool takeName)> outputInfoForDocument;
    std::function<void(const std::vector<std::string>&)> openDocuments;
  };
  static Files& files();

  // Records the instance; no observers until awakeFromNib.
  DocMgr();
  ~DocMgr();
  DocMgr(const DocMgr&) = delete;
  DocMgr& operator=(const DocMgr&) = delete;

  // The manager; when none has been made and the application can make its
  // own, that one (made and awake for the rest of the run).
  static DocMgr* sharedInstance();
  static void setApplicationMaker(std::function<DocMgr*()> maker);
  // The manager made so far, without making one.
  static DocMgr* existingInstance();
  // The application's active document context, or nil.
  static DocumentQuery* activeContext();

  // Observes the document notifications, makes the panel (frame kept under
  // "DocManager") and shows the current state.
  void awakeFromNib();
  // "DocMgrOpen": opens the panel when it was open at the last quit.
  void applicationDidLaunch();
  // At quit: remembers whether the panel is open and stops observing.
  void terminate();

  QWidget* window() const;
  DocMgrPanel* panel() const { return panel_; }
  // Whether the selected documents are the panel's rows.
  bool isPanelMain() const;
  void openWindow();
  void activate();
  void deactivate() {}

  // Queries.
  const DocumentList& allDocuments() const { return docs_; }
  DocumentList selectedDocuments() const;
  std::shared_ptr<Document> documentWithUniqueStamp(int stamp) const;
  // By the last path component alone.
  std::shared_ptr<Document> documentNamed(const std::string& name) const;
  // Both sides tilde-expanded and with symbolic links resolved.
  std::shared_ptr<Document> documentWithAbsolutePath(const std::string& path) const;
  std::shared_ptr<Document> mostRecentDocument() const;
  bool hasIdleSelection() const;
  bool hasRevertableSelection() const;
  // Some selected document is idle and answers yes.
  bool testCanSomewhat(const std::function<bool(const Document&)>& test) const;
  bool canUndo() const;
  bool canRedo() const;

  // Every selected document receives the message.
  void dispatchMessageToDocs(const std::function<void(Document&)>& message) const;
  // The manager's own method once per selected document, or once with all.
  void sendMessageToSelf(const std::function<void(DocMgr&, const std::shared_ptr<Document>&)>& message);
  void sendArrayMessageToSelf(const std::function<void(DocMgr&, const DocumentList&)>& message);

  // The list changed: one reload of the panel when the run loop is idle.
  void updateAll();
  // The reload itself, then update with the active context.
  void delayedUpdateAll();
  // The active document moves to the front and is selected in the panel.
  void update();

  // Menu commands.
  void save();
  void saveAs();
  void saveTo();
  void revert();
  void close();
  void closeAll();
  void duplicate();
  void undo();
  void redo();
  void freeUndo();
  void redraw();
  // The active window's view.
  void toggleRulers();
  void fullWindow();
  // Menu validation by the item's tag: the shared document tags (100, 200,
  // 201, 202, 203); any other tag keeps the item's current state.
  bool validateMenuItem(int tag, bool currentlyEnabled) const;

  // Operations: jobs of the selected (or given) documents.
  void processEngine(const std::shared_ptr<EngineData>& data);
  void processEngine(const DocumentList& documents, const std::shared_ptr<EngineData>& data);
  // A batch document queues the data; any other gets a job of the data's
  // engine, started from its first view; the engine, or null (refused, see
  // refuse, when the data gives none).
  std::shared_ptr<Engine> addEngineData(const std::shared_ptr<EngineData>& data,
                                        const std::shared_ptr<Document>& document);
  void processMaskAction(const std::shared_ptr<ActionData>& data);
  void processMaskAction(const DocumentList& documents, const std::shared_ptr<ActionData>& data);
  // Where applied operations are remembered (the action history); nothing
  // is recorded without it.
  static void setActionHistory(std::function<void(const std::shared_ptr<EngineData>&)> record);
  // Remembers data in the action history (for operations run outside processEngine).
  static void addToActionHistory(const std::shared_ptr<EngineData>& data);

  // Saving. A save is a job queued behind the document's other jobs.
  std::shared_ptr<Engine> addSaveEngineToDocument(const std::shared_ptr<Document>& document,
                                                  const PlistValue& info);
  // Silently with stored parameters where the document has a file and
  // them, else through the Save As panel; the save jobs made.
  std::vector<std::shared_ptr<Engine>> saveDocuments(const DocumentList& documents);
  std::vector<std::shared_ptr<Engine>> saveDocumentAs(const DocumentList& documents, bool takeName);
  // Saves and waits for the saves: yes only when every document got a save
  // job and each finished and wrote its file. A cancelled panel, a failed
  // write or a stopped job answers no; the document stays edited.
  bool saveDocumentsAndWait(const DocumentList& documents);
  bool autosaveDocument(const std::shared_ptr<Document>& document);
  // Runs the event loop until every job has ended; yes when each was a save
  // that wrote its file.
  static bool waitForSaves(const std::vector<std::shared_ptr<Engine>>& saves);

  void revertDocument(const std::shared_ptr<Document>& document);
  // A copy of the document in a zone of its own, named "CopyNOf", in a new
  // window; nothing when the document cannot be copied.
  std::shared_ptr<Document> duplicateDocument(Document& source);
  // The copy's name: the source's folder, separator, copy counter and name
  // through "CopyNOf" when that text takes exactly those arguments.
  static std::string copyName(const std::string& format, const std::string& sourceName, int counter);

  // A command of the document menu by its name ("save", "saveAs", "saveTo",
  // "revert", "close", "closeAll", "duplicate", "undo", "redo", "freeUndo",
  // "redraw", "toggleRulers", "fullWindow", "openWindow"); false for a name
  // that is not one of them.
  bool performCommand(const std::string& name);

  // Observers: a document to list ("NewDocument"), one that has gone
  // ("DocDied").
  void newDoc(const Notification& notification);
  void deadDoc(const Notification& notification);

  // The panel's double click: the row's document comes to the front; a
  // queue document beeps.
  void pressed2(int stamp);

  // ---- DocMgr(Scheduler): the batch queue ----
  // A queue document for each path (files dropped on the browser).
  void addVirtualDocuments(const std::vector<std::string>& paths);
  // The queue shown or hidden, as the panel's queue switch says.
  void toggleScheduler();
  bool isScheduling() const { return scheduling_; }
  // "ActionAdded" while the queue is shown: the queued actions reload.
  void actionAdded();
  // The browser's action while the queue is shown: Execute is enabled when
  // a selected row is a queue document not launched yet.
  void updateWindow();
  // The batch save panel once, then a save job and the batch run for each
  // selected queue document; a cancelled panel changes nothing.
  void execute();
  // The queued actions selected in the second column leave the queue of
  // the queue document selected in the first.
  void deleteSelectedActions();
  // The rows of the second column: one per queued action of the single
  // queue document selected in the first, tagged with its index.
  std::vector<DocBrowser::Row> actionRows() const;
  // The batch runs started and not yet ended, and what failed in them so
  // far; when the last has ended the failures are shown in one alert.
  size_t pendingBatchDocuments() const { return batchPending_.size(); }
  const std::vector<std::string>& batchFailures() const { return batchFailures_; }

  // The system beep; counted, so refusals can be checked.
  static void beep();
  static int beeps();
  // Data for which no engine was made: when its action says why it refuses
  // the data, an alert shows that; otherwise a beep.
  static void refuse(const EngineData& data);

 private:
  std::shared_ptr<Document> listed(const void* document) const;
  // Rows of the panel: the documents it shows, by name.
  DocumentList visibleDocumentsSorted() const;
  void reloadPanel();
  void noteBatchFailure(const std::string& failure);
  // Failed saves of batch runs are noted here.
  static void installBatchReporter();
  // A document of a batch run has gone: its failure, if any, is noted.
  void batchDocumentDied(const Document* document);

  DocumentList docs_;
  DocMgrPanel* panel_ = nullptr;  // a top-level window, deleted with the manager
  bool observing_ = false;
  bool scheduling_ = false;
  std::vector<const Document*> batchPending_;  // not retained: taken off at "DocDied"
  std::vector<std::string> batchFailures_;
};
