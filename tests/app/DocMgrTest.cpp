// The document manager over documents with windows: ordering, the selected
// documents, lookups, dispatch of operations, save routing, duplicates and
// menu validation.
#include <QListWidget>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/shell/Orvella3Hooks.h"
#include "app/io/SaveEngine.h"
#include "app/DocMgrTestSupport.h"
#include "document/documents/QueueDocument.h"
#include "engine/core/ActionData.h"
#include "engine/core/EngineData.h"
#include "kit/HVDefaults.h"
#include "raster/UndoHistory.h"
#include "support/TestSupport.h"

namespace {

using docmgrtest::DocMgrFixture;

// An empty engine name leaves the key out altogether instead of storing an empty string, so a test
// can tell data that names no engine from data that names an unknown one.
std::shared_ptr<EngineData> engineData(const std::string& engineName, const std::string& title) {
  auto data = std::make_shared<EngineData>();
  if (!engineName.empty()) data->setObject(PlistValue(engineName), engineKey);
  data->setTitle(title);
  return data;
}

// The flag is stored as the string "1" or "0". With "1" a successful save also renames the
// document to the output path, as the autosave test checks; with "0" the document keeps its name.
PlistValue saveInfo(const std::string& path, bool takeName) {
  PlistValue info;
  info.setObjectForKey("OutputFileName", path);
  info.setObjectForKey("IOTakeName", takeName ? "1" : "0");
  return info;
}

// The fixture clears DocMgr::files() before a test and restores it afterwards, so a test that
// saves through the panel or silently must install its own answers first.
class DocMgrTest : public DocMgrFixture {};

// The list doubles as a record of recent use: activation moves a document to the front and leaves
// the others in their relative order.
TEST_F(DocMgrTest, NewDocumentsAreAppendedAndMoveToTheFrontWhenActivated) {
  auto a = open("/p/a.tiff");
  auto b = open("/p/b.tiff");
  auto c = open("/p/c.tiff");
  EXPECT_EQ(names(manager->allDocuments()), (std::vector<std::string>{"/p/a.tiff", "/p/b.tiff", "/p/c.tiff"}));
  struct Step {
    std::shared_ptr<Document> activated;
    std::vector<std::string> order;
  };
  // The steps build on one another. From a, b, c, activating c gives c, a, b; activating a then
  // gives a, c, b; activating a again changes nothing; activating b gives b, a, c.
  const Step steps[] = {
      {c, {"/p/c.tiff", "/p/a.tiff", "/p/b.tiff"}},
      {a, {"/p/a.tiff", "/p/c.tiff", "/p/b.tiff"}},
      {a, {"/p/a.tiff", "/p/c.tiff", "/p/b.tiff"}},
      {b, {"/p/b.tiff", "/p/a.tiff", "/p/c.tiff"}},
  };
  for (const auto& step : steps) {
    activate(step.activated);
    EXPECT_EQ(names(manager->allDocuments()), step.order) << step.activated->documentName();
  }
  auto d = open("/p/d.tiff");
  EXPECT_EQ(manager->allDocuments().back(), d) << "a new document goes last until its window becomes main";
  EXPECT_EQ(manager->mostRecentDocument(), b);
  // Closing takes out one entry and keeps the order of the rest: b, a, c, d becomes b, a, d.
  c->close();
  EXPECT_EQ(names(manager->allDocuments()), (std::vector<std::string>{"/p/b.tiff", "/p/a.tiff", "/p/d.tiff"}));
}

TEST_F(DocMgrTest, PanelListsVisibleDocumentsByNameWhateverTheOrder) {
  auto b = open("/p/b.tiff");
  // The different folder matters: sorted by full path, /q/A.tiff would come last, but by file name
  // without regard to case it comes first.
  auto a = open("/q/A.tiff");
  auto c = open("/p/c.tiff");
  // This document has no view, so its arrival is announced by hand with the notification below.
  auto hidden = VirtDocument::initByReferencingFile("/p/hidden.tiff");
  NotificationCenter::defaultCenter().postNotificationName("NewDocument", hidden.get());
  auto queued = QueueDocument::initByReferencingFile("/p/queued.tiff");
  activate(c);
  // Five documents are known but four rows are expected, because the hidden one gets none.
  reloadNow(4);
  QListWidget* list = manager->panel()->list();
  std::vector<std::string> rows;
  for (int r = 0; r < list->count(); ++r) rows.push_back(list->item(r)->text().toStdString());
  EXPECT_EQ(rows, (std::vector<std::string>{"A.tiff", "b.tiff", "c.tiff", "queued.tiff"}));
  EXPECT_EQ(list->item(3)->foreground().color(), QColor(Qt::blue)) << "queue documents show in blue";
  EXPECT_NE(list->item(0)->foreground().color(), QColor(Qt::blue));
  EXPECT_EQ(manager->allDocuments().size(), 5u) << "hidden documents are known, not shown";
  // The active document is the selected row.
  EXPECT_EQ(manager->panel()->selectedStamps(), std::vector<int>{c->uniqueStamp()});
  queued->close();
  hidden->close();
  // Closing the queue document takes one row away, 4 to 3. The hidden document had no row to lose.
  reloadNow(3);
}

// The selection has two sources: the panel's rows while the panel is the main window, otherwise
// the document of the active context. The test goes through neither, context, panel and context
// again.
TEST_F(DocMgrTest, SelectedDocumentsFollowThePanelOnlyWhileItIsMain) {
  auto a = open("/p/a.tiff");
  auto b = open("/p/b.tiff");
  auto c = open("/p/c.tiff");
  reloadNow(3);

  // No context and the panel not main: nothing is selected.
  noContext();
  EXPECT_TRUE(manager->selectedDocuments().empty());
  // The incoming state is true, so false must be the manager's own decision.
  EXPECT_FALSE(manager->validateMenuItem(100, true));
  const int beeps = DocMgr::beeps();
  manager->freeUndo();
  EXPECT_EQ(DocMgr::beeps(), beeps + 1) << "Free Undo with nothing selected beeps";
  manager->save();  // does nothing

  // A document window main: its document alone.
  activate(b);
  EXPECT_EQ(manager->selectedDocuments(), DocMgr::DocumentList{b});

  // The panel main with two rows selected: exactly those, in row order.
  makePanelMain();
  // Earlier selection is cleared first, then row 2 is selected before row 0. The expected a, c
  // shows that the result follows row order, not the order of selecting.
  QListWidget* list = manager->panel()->list();
  list->clearSelection();
  list->item(2)->setSelected(true);
  list->item(0)->setSelected(true);
  EXPECT_EQ(manager->selectedDocuments(), (DocMgr::DocumentList{a, c}));
  EXPECT_TRUE(manager->validateMenuItem(100, false));

  // The panel hidden again: back to the active context.
  manager->window()->hide();
  activate(a);
  EXPECT_EQ(manager->selectedDocuments(), DocMgr::DocumentList{a});
}

// Path lookup resolves both the given path and the document's name before comparing them, while
// name lookup looks only at the last path component.
TEST_F(DocMgrTest, LooksDocumentsUpByStampNameAndResolvedPath) {
  const std::string folder = testsupport::makeTempDir("docmgr");
  const std::string real = folder + "/real.tiff";
  std::ofstream(real) << "x";
  // The document is opened under the link's name and looked up by the real file's path, so a plain
  // string comparison would fail.
  std::filesystem::create_symlink(real, folder + "/link.tiff");
  // A leading tilde stands for HOME, so the file has to lie there for the tilde name and the full
  // path to meet.
  std::filesystem::create_directory(std::string(getenv("HOME")) + "/pics");
  const std::string home = std::string(getenv("HOME")) + "/pics/home.tiff";
  std::ofstream(home) << "x";

  auto linked = open(folder + "/link.tiff");
  auto byHome = open("~/pics/home.tiff");
  auto plain = open("/p/plain.tiff");

  EXPECT_EQ(manager->documentWithUniqueStamp(plain->uniqueStamp()), plain);
  EXPECT_EQ(manager->documentWithUniqueStamp(-7), nullptr);
  struct Case {
    std::string path;
    std::shared_ptr<Document> expected;
  };
  // For example, folder/real.tiff and the document name folder/link.tiff both resolve to real.tiff
  // and match. No file is created at /p/plain.tiff, yet it is found, so a path need not exist to
  // match.
  const Case byPath[] = {
      {real, linked},                    // the document's name is a link to it
      {folder + "/./link.tiff", linked},  // spelled another way
      {home, byHome},                    // the document's name has a tilde
      {"~/pics/home.tiff", byHome},
      {"/p/plain.tiff", plain},
      {"/other/plain.tiff", nullptr},    // same name elsewhere
      {folder + "/missing.tiff", nullptr},
  };
  for (const auto& c : byPath) EXPECT_EQ(manager->documentWithAbsolutePath(c.path), c.expected) << c.path;
  // "/anywhere/plain.tiff" is cut to plain.tiff and matches whatever the folder. Case counts here,
  // unlike in the panel's sorting, so PLAIN.tiff finds nothing.
  const Case byName[] = {
      {"/anywhere/plain.tiff", plain}, {"plain.tiff", plain}, {"home.tiff", byHome}, {"PLAIN.tiff", nullptr}};
  for (const auto& c : byName) EXPECT_EQ(manager->documentNamed(c.path), c.expected) << c.path;
}

// One operation goes to three selected documents: the two open ones run it as a job, the queue
// document stores its data. The history hears of it once.
TEST_F(DocMgrTest, OperationsBecomeJobsOfEverySelectedDocument) {
  std::vector<std::string> history;
  // The callback dereferences the title, so data that reaches it must have one; engineData sets
  // it. TearDown takes the callback away again, as it refers to a local of this test.
  DocMgr::setActionHistory([&](const std::shared_ptr<EngineData>& data) { history.push_back(*data->title()); });
  auto a = open("/p/a.tiff");
  auto b = open("/p/b.tiff");
  auto queued = QueueDocument::initByReferencingFile("/p/q.tiff");
  reloadNow(3);
  makePanelMain();
  manager->panel()->list()->selectAll();
  ASSERT_EQ(manager->selectedDocuments().size(), 3u);

  struct Case {
    std::string engineName;
    int beeps;     // one per open document without an engine
    size_t jobs;   // actions run on each open document
  };
  // Data without an engine name runs on both open documents with no beep. An unknown name makes a
  // and b beep once each, hence 2; the queue document adds none.
  const Case cases[] = {{"", 0, 1}, {"NoSuchEngine", 2, 1}};
  size_t queuedActions = 0;
  for (const auto& c : cases) {
    // The beep count is shared by the whole process and keeps growing, so only differences are
    // compared.
    const int beepsBefore = DocMgr::beeps();
    const int runA = a->actionsRun(), runB = b->actionsRun();
    history.clear();
    manager->processEngine(engineData(c.engineName, "Op " + c.engineName));
    EXPECT_EQ(history.size(), 1u) << "one history entry whatever the number of documents";
    EXPECT_EQ(DocMgr::beeps() - beepsBefore, c.beeps) << c.engineName;
    // A document that beeped got no job: with 2 beeps the run counts of a and b stay put, with 0
    // they rise by one each.
    const int expectedJobs = c.beeps ? 0 : 1;
    // Read with no turn of the event loop since processEngine, so the count has to rise on
    // dispatch, not when the job has finished.
    EXPECT_EQ(a->actionsRun() - runA, expectedJobs);
    EXPECT_EQ(b->actionsRun() - runB, expectedJobs);
    // The stored data pile up over the cases: 1 after the first, 2 after the second. Even data
    // naming an unknown engine are kept.
    EXPECT_EQ(queued->engineDatas().size(), ++queuedActions) << "a queue document keeps the data for its batch";
  }
  // The jobs must end before the test goes on and the documents are closed.
  EXPECT_TRUE(docmgrtest::spinUntil([&] { return a->isIdle() && b->isIdle(); }));

  // Nil data does nothing, not even a history entry.
  history.clear();
  manager->processEngine(nullptr);
  EXPECT_TRUE(history.empty());

  // A mask action: a queue document gets the data marked as mask action.
  auto mask = std::make_shared<ActionData>();
  mask->setTitle("Mask");
  // The document is passed in directly, so the panel's selection plays no part.
  manager->processMaskAction(DocMgr::DocumentList{queued}, mask);
  EXPECT_TRUE(queued->engineDatas().back()->isMaskAction());
  EXPECT_TRUE(history.empty()) << "mask actions are not remembered";
  queued->close();
}

// The returned engine is tied to its document and to that document's first view as context.
// Without a document there is no engine.
TEST_F(DocMgrTest, AJobStartsFromTheDocumentsFirstView) {
  auto a = open("/p/a.tiff");
  auto engine = manager->addEngineData(engineData("", "Op"), a);
  ASSERT_NE(engine, nullptr);
  EXPECT_EQ(engine->document(), a.get());
  // The cast brings the view pointer to the Context base, so that both sides compare as the same
  // type.
  EXPECT_EQ(engine->context(), static_cast<Context*>(a->documentViews().front().get()));
  EXPECT_EQ(manager->addEngineData(engineData("", "Op"), nullptr), nullptr);
  EXPECT_TRUE(docmgrtest::spinUntil([&] { return a->isIdle(); }));
}

// A save first asks for stored parameters and falls back to the panel when there are none. The
// recorded questions show the route, the run counts whether a save job followed.
TEST_F(DocMgrTest, SaveGoesSilentWithStoredParametersElseThroughThePanel) {
  const std::string folder = testsupport::makeTempDir("save");
  std::vector<std::string> asked;  // "silent <name>" / "panel <name> <takeName>"
  PlistValue panelAnswer;
  // An empty PlistValue means that no parameters are stored. The document's name decides which
  // answer it gets, so one handler serves the whole table.
  DocMgr::files().silentOutputInfoForDocument = [&](Document& d) {
    asked.push_back("silent " + d.documentName());
    return d.documentName().find("nosettings") != std::string::npos
               ? PlistValue()
               : saveInfo(folder + "/silent-" + std::to_string(d.uniqueStamp()) + ".ovdoc", false);
  };
  // The answer is captured by reference, so setting panelAnswer before a command changes what the
  // panel returns. An empty value acts as Cancel.
  DocMgr::files().outputInfoForDocument = [&](Document& d, bool takeName) {
    asked.push_back("panel " + d.documentName() + (takeName ? " 1" : " 0"));
    return panelAnswer;
  };
  auto withFile = open("/p/file.tiff");
  // This makes the document count as having a file, so a save tries the silent route. The untitled
  // document is left without it and goes straight to the panel.
  withFile->makeRevertable();
  auto untitled = open("Untitled - 1");
  auto noSettings = open("/p/nosettings.xyz");
  noSettings->makeRevertable();

  struct Case {
    const char* what;
    std::function<void()> command;
    PlistValue panel;
    std::vector<std::string> asked;
    size_t jobs;
  };
  // The cases pass false for taking the name, so a save to this path leaves the documents' names
  // alone and later cases can still expect /p/file.tiff.
  const std::string target = folder + "/chosen.ovdoc";
  // In the third case the silent question finds nothing, the panel is asked and also returns
  // nothing, so two questions lead to 0 jobs. In the last case cancelling for the first document
  // doesn't stop the second from being asked.
  const Case cases[] = {
      {"save, file with settings", [&] { manager->saveDocuments({withFile}); }, PlistValue(),
       {"silent /p/file.tiff"}, 1},
      {"save, document without a file opens the panel", [&] { manager->saveDocuments({untitled}); },
       saveInfo(target, false), {"panel Untitled - 1 1"}, 1},
      {"save, file without settings", [&] { manager->saveDocuments({noSettings}); }, PlistValue(),
       {"silent /p/nosettings.xyz", "panel /p/nosettings.xyz 1"}, 0},
      {"save as", [&] { manager->saveDocumentAs({withFile}, true); }, saveInfo(target, false),
       {"panel /p/file.tiff 1"}, 1},
      {"save to", [&] { manager->saveDocumentAs({withFile}, false); }, saveInfo(target, false),
       {"panel /p/file.tiff 0"}, 1},
      {"cancelled panel", [&] { manager->saveDocumentAs({untitled, withFile}, true); }, PlistValue(),
       {"panel Untitled - 1 1", "panel /p/file.tiff 1"}, 0},
  };
  for (const auto& c : cases) {
    asked.clear();
    panelAnswer = c.panel;
    // The sum over the three documents also catches a job that lands on the wrong one.
    const int before = withFile->actionsRun() + untitled->actionsRun() + noSettings->actionsRun();
    c.command();
    EXPECT_EQ(asked, c.asked) << c.what;
    EXPECT_EQ(size_t(withFile->actionsRun() + untitled->actionsRun() + noSettings->actionsRun() - before), c.jobs)
        << c.what;
    // The save must finish before the next case, which expects idle documents and replaces the
    // panel's answer.
    EXPECT_TRUE(docmgrtest::spinUntil([&] { return withFile->isIdle() && untitled->isIdle() && noSettings->isIdle(); }));
  }
}

TEST_F(DocMgrTest, SaveJobCarriesExactlyTheSaveEntries) {
  const std::string folder = testsupport::makeTempDir("savejob");
  auto doc = open("/p/a.tiff");
  const PlistValue info = saveInfo(folder + "/a.ovdoc", true);
  auto job = manager->addSaveEngineToDocument(doc, info);
  // The raw pointer borrows from job, which keeps the engine alive until the end of the test.
  auto* save = dynamic_cast<SaveEngine*>(job.get());
  ASSERT_NE(save, nullptr);
  EXPECT_EQ(save->title(), "Save");
  EXPECT_EQ(save->parameters(), info);
  // The write happens in the job, so the file can be looked for only after this wait; true means
  // that the save succeeded.
  EXPECT_TRUE(DocMgr::waitForSaves({job}));
  EXPECT_TRUE(std::filesystem::exists(folder + "/a.ovdoc"));

  // A queue document keeps the save as its last queued action.
  auto queued = QueueDocument::initByReferencingFile("/p/q.tiff");
  // No engine is made for a queue document, hence null; the save is found in its stored data
  // instead.
  EXPECT_EQ(manager->addSaveEngineToDocument(queued, info), nullptr);
  ASSERT_EQ(queued->engineDatas().size(), 1u);
  const auto& entries = queued->engineDatas().front()->dictionary().asDictionary();
  // The exact count makes a stray extra entry fail, which looking up the three keys alone would
  // miss.
  EXPECT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries.at("EngineName").asString(), "SaveEngine");
  EXPECT_EQ(entries.at("ActionTitle").asString(), "Save");
  EXPECT_EQ(entries.at("Parameters"), info);
  queued->close();
}

// Autosave returns only when the outcome is known, so its answer can be checked against the edited
// mark at once: saved means no longer edited.
TEST_F(DocMgrTest, AutosaveAnswersYesOnlyForAFinishedSuccessfulSave) {
  const std::string folder = testsupport::makeTempDir("autosave");
  // A plain file stands where a folder is needed, so writing to plain-file/x.ovdoc has to fail
  // whatever the user's permissions.
  std::ofstream(folder + "/plain-file") << "not a folder";
  PlistValue panelAnswer;
  DocMgr::files().outputInfoForDocument = [&](Document&, bool) { return panelAnswer; };
  docmgrtest::AlertRecorder alerts;  // a failed write is reported once the file manager exists
  struct Case {
    const char* what;
    PlistValue panel;
    bool busyFirst;  // a running job holds the save back
    bool saved;
  };
  const Case cases[] = {
      {"cancelled panel", PlistValue(), false, false},
      {"failed write", saveInfo(folder + "/plain-file/x.ovdoc", true), false, false},
      {"written", saveInfo(folder + "/ok.ovdoc", true), false, true},
      {"written after the running job", saveInfo(folder + "/later.ovdoc", true), true, true},
  };
  for (const auto& c : cases) {
    // A new document for each case, because a successful save renames it and clears its edited
    // mark.
    auto doc = open("Untitled - 9");
    ASSERT_TRUE(doc->isEdited());
    jobtest::Recorder recorder;
    std::shared_ptr<jobtest::RecordingEngine> blocker;
    if (c.busyFirst) {
      blocker = std::make_shared<jobtest::RecordingEngine>(recorder, "blocker", 1, true);
      doc->addJob(blocker);
      // The blocker must really be running before the save is added, or the save might go first
      // and nothing would be waited for.
      ASSERT_TRUE(recorder.waitFor("blocker start"));
      // autosaveDocument doesn't return until the save is done, so the release has to come from a
      // timer that fires during its wait. Calling allow() after it would be too late.
      QTimer::singleShot(50, [&] { blocker->allow(); });
    }
    panelAnswer = c.panel;
    EXPECT_EQ(manager->autosaveDocument(doc), c.saved) << c.what;
    EXPECT_EQ(doc->isEdited(), !c.saved) << c.what;
    if (c.busyFirst) {
      // The blocker's last step is already on record when autosave returns, which puts the save
      // after it.
      EXPECT_TRUE(recorder.has("blocker postEndMainThread")) << "the save waited for the job";
    }
    EXPECT_TRUE(doc->documentViews().size() == 1) << "the document stays open";
    // Both successful cases ask to take the name, so "Untitled - 9" becomes the output path.
    if (c.saved) {
      EXPECT_EQ(doc->documentName(), c.panel.objectForKey("OutputFileName").asString());
    }
    // Cases that didn't save leave the document edited; the mark is dropped before closing, as
    // TearDown does.
    doc->clearEdited();
    doc->close();
  }
}

// The counter belongs to the source document, and the number goes in front of the file name while
// the folder stays.
TEST_F(DocMgrTest, DuplicatesCountPerSourceAndOpenInTheirOwnWindow) {
  auto source = open("/x/pic.tiff");
  // duplicate() works on the active document. A new copy doesn't become active by itself, so both
  // calls below copy the same source and give 1 and 2.
  activate(source);
  manager->duplicate();
  manager->duplicate();
  ASSERT_EQ(manager->allDocuments().size(), 3u);
  auto first = manager->allDocuments()[1];
  auto second = manager->allDocuments()[2];
  EXPECT_EQ(first->documentName(), "/x/Copy 1 of pic.tiff");
  EXPECT_EQ(second->documentName(), "/x/Copy 2 of pic.tiff");
  EXPECT_EQ(first->documentViews().size(), 1u);
  EXPECT_EQ(first->pureLayerSet().size(), source->pureLayerSet().size());
  // Equal layer counts alone would also hold if the layers were shared; different pointers show
  // that the copy has its own.
  EXPECT_NE(first->pureLayerSet().front(), source->pureLayerSet().front()) << "a copy, not the same layer";

  // With the first copy active it becomes the source, and its own counter starts at 1 although the
  // original has reached 2.
  activate(first);
  manager->duplicate();
  EXPECT_EQ(manager->allDocuments().back()->documentName(), "/x/Copy 1 of Copy 1 of pic.tiff")
      << "a duplicate counts its own copies from 1";
}

// The result tells whether the manager knows the command, so a caller can pass the others on.
TEST_F(DocMgrTest, MenuCommandsByName) {
  auto source = open("/x/pic.tiff");
  activate(source);
  EXPECT_TRUE(manager->performCommand("duplicate"));
  EXPECT_EQ(manager->allDocuments().size(), 2u);
  EXPECT_TRUE(manager->performCommand("openWindow"));
  EXPECT_TRUE(manager->window()->isVisible());
  EXPECT_FALSE(manager->performCommand("cut")) << "not a document manager command";
  EXPECT_FALSE(manager->performCommand(""));
  // The panel was opened above, and its selected rows would decide what gets closed. Hiding it and
  // activating the source makes "close" apply to that document.
  manager->window()->hide();
  activate(source);
  EXPECT_TRUE(manager->performCommand("close"));
  EXPECT_TRUE(source->documentViews().empty());
}

// The application reaches the manager through these shared hooks, so each is checked against the
// manager's direct answer or its effect.
TEST_F(DocMgrTest, AnswersTheApplicationsDocumentEntries) {
  Orvella3Hooks& hooks = Orvella3Hooks::shared();
  // The test stops here if one is not set, before any of them is called.
  ASSERT_TRUE(hooks.documentCommand && hooks.validateDocumentItem && hooks.reviewUnsavedForQuit &&
              hooks.closeAllDocuments && hooks.docMgrTerminate && hooks.newDocument &&
              hooks.newDocumentFromPasteboard && hooks.canInitFromPasteboard);
  auto source = open("/x/pic.tiff");
  // The source has to be clean as well, or the review further down would have a document to ask
  // about.
  source->clearEdited();
  activate(source);
  hooks.documentCommand("duplicate");
  ASSERT_EQ(manager->allDocuments().size(), 2u);
  // Both sides get the same tag and the same false as incoming state, so the hook has to agree
  // with the menu validation for the current selection.
  for (int tag : {100, 200, 201, 202, 203}) EXPECT_EQ(hooks.validateDocumentItem(tag), manager->validateMenuItem(tag, false)) << tag;
  EXPECT_EQ(hooks.validateDocumentItem(17), std::nullopt) << "the application's own tag";
  // Nothing edited is left once the copy is clean: the review asks nothing.
  manager->allDocuments().back()->clearEdited();
  EXPECT_TRUE(hooks.reviewUnsavedForQuit("Quit?"));
  hooks.closeAllDocuments();
  EXPECT_TRUE(source->documentViews().empty());
  // The windows are gone at once, but the list is given turns of the event loop to empty.
  EXPECT_TRUE(docmgrtest::spinUntil([&] { return manager->allDocuments().empty(); }));
}

// The format takes folder, slash, counter and file name, in that order. No document or manager is
// needed, so this is a plain TEST without the fixture.
TEST(DocMgrCopyName, UsesTheStringTableFormatOnlyWithExactlyItsArguments) {
  struct Case {
    std::string format;
    std::string source;
    int counter;
    std::string expected;
  };
  // "/x/pic.tiff" splits into "/x", "/" and "pic.tiff", which gives "/x/Copy 1 of pic.tiff". For
  // "/pic.tiff" the folder is itself "/", hence the double slash; "Untitled - 1" has an empty
  // folder and so starts with one. "%%" prints a percent sign and takes no argument.
  const Case cases[] = {
      {"%@%@Copy %d of %@", "/x/pic.tiff", 1, "/x/Copy 1 of pic.tiff"},
      {"%@%@%d. Kopie von %@", "/x/pic.tiff", 2, "/x/2. Kopie von pic.tiff"},
      {"%@%@%d%% %@", "/a/b/c.tiff", 3, "/a/b/3% c.tiff"},
      {"%@%@Copy %d of %@", "/pic.tiff", 1, "//Copy 1 of pic.tiff"},
      {"%@%@Copy %d of %@", "Untitled - 1", 4, "/Copy 4 of Untitled - 1"},
      // Wrong arguments fall back to the built-in text.
      {"%@ copy of %@", "/x/pic.tiff", 1, "/x/Copy 1 of pic.tiff"},
      {"%d%@%@%@", "/x/pic.tiff", 1, "/x/Copy 1 of pic.tiff"},
      {"%@%@%s %@", "/x/pic.tiff", 1, "/x/Copy 1 of pic.tiff"},
      {"%@%@%d%@%@", "/x/pic.tiff", 1, "/x/Copy 1 of pic.tiff"},
      {"%@%@Copy %d of %", "/x/pic.tiff", 1, "/x/Copy 1 of pic.tiff"},
      {"CopyNOf", "/x/pic.tiff", 5, "/x/Copy 5 of pic.tiff"},
  };
  for (const auto& c : cases) EXPECT_EQ(DocMgr::copyName(c.format, c.source, c.counter), c.expected) << c.format;
}

// Some items need only a selection, others a selected document in the right state. One busy and
// one idle document keep those conditions apart.
TEST_F(DocMgrTest, MenuItemsFollowTheSelectedDocuments) {
  auto idle = open("/p/idle.tiff");
  auto busy = open("/p/busy.tiff");
  busy->makeRevertable();
  jobtest::Recorder recorder;
  auto blocker = std::make_shared<jobtest::RecordingEngine>(recorder, "blocker", 1, true);
  // The blocker keeps this document busy through the whole table, until allow() is called below.
  busy->addJob(blocker);
  ASSERT_TRUE(recorder.waitFor("blocker start"));
  reloadNow(2);
  makePanelMain();
  QListWidget* list = manager->panel()->list();

  struct Case {
    const char* what;
    std::vector<int> rows;  // 0 busy.tiff, 1 idle.tiff
    std::map<int, bool> enabled;
  };
  // With both rows selected, tag 200 is on because idle.tiff is idle. Tag 203 stays off: busy.tiff
  // is revertable but not idle, idle.tiff is idle but not revertable, and neither is both.
  const Case cases[] = {
      {"nothing", {}, {{-1, true}, {0, true}, {100, false}, {200, false}, {201, false}, {202, false}, {203, false}}},
      {"busy revertable", {0}, {{100, true}, {200, false}, {203, false}}},
      {"idle unrevertable", {1}, {{100, true}, {200, true}, {201, false}, {203, false}}},
      // Idle and revertable must hold of one document: a busy one is never reverted.
      {"one idle, another revertable", {0, 1}, {{100, true}, {200, true}, {203, false}}},
  };
  for (const auto& c : cases) {
    list->clearSelection();
    for (int row : c.rows) list->item(row)->setSelected(true);
    // The opposite of the expected answer goes in as the current state, so merely handing it back
    // would fail.
    for (const auto& [tag, enabled] : c.enabled) EXPECT_EQ(manager->validateMenuItem(tag, !enabled), enabled)
        << c.what << " tag " << tag;
    EXPECT_TRUE(manager->validateMenuItem(999, true)) << "other tags keep their state";
    EXPECT_FALSE(manager->validateMenuItem(999, false));
  }

  // Reverting the busy document beeps and leaves it open.
  const int beeps = DocMgr::beeps();
  manager->revertDocument(busy);
  EXPECT_EQ(DocMgr::beeps(), beeps + 1);
  EXPECT_EQ(busy->documentViews().size(), 1u);
  // The job can't end before this, so the wait below would otherwise run into its timeout.
  blocker->allow();
  EXPECT_TRUE(docmgrtest::spinUntil([&] { return busy->isIdle(); }));

  // Undo and redo follow the undo history of an idle selection.
  list->clearSelection();
  list->item(0)->setSelected(true);
  // The same document that kept tag 203 off in the table is now idle and still revertable, so the
  // item turns on.
  EXPECT_TRUE(manager->validateMenuItem(203, false));
  EXPECT_EQ(manager->validateMenuItem(201, false), busy->canUndo());
}

// terminate() stores whether the panel was open and ends the observing; a second manager then
// plays the next run of the application.
TEST_F(DocMgrTest, TerminateRemembersThePanelAndStopsObserving) {
  // The remembered state goes into the defaults, so they must exist before terminate() writes to
  // them.
  HVInitDefaults();
  manager->openWindow();
  manager->terminate();
  EXPECT_TRUE(HVBoolForKey("DocMgrOpen"));
  auto late = open("/p/late.tiff");
  EXPECT_TRUE(manager->allDocuments().empty()) << "no longer observing";
  manager->window()->hide();
  // The manager doesn't know this document, so TearDown, which goes by the manager's list, would
  // not close it.
  late->close();
  // The next run opens the panel when launching has finished.
  DocMgr next;
  // Observing starts here, so it must come before the launch notification, or the new manager
  // would miss it.
  next.awakeFromNib();
  NotificationCenter::defaultCenter().postNotificationName("NSApplicationDidFinishLaunchingNotification", nullptr);
  EXPECT_TRUE(next.window()->isVisible());
  // Drops the defaults again, so that the stored DocMgrOpen doesn't reach later tests.
  HVSetDefaults(nullptr);
}

}  // namespace
