// The batch queue end to end in the application's classes: TIFF files
// dropped on the document manager's browser, the queue switched on with
// its button, two convolutions applied to the selected queue documents,
// Execute answered in the batch save panel with real clicks and keys; the
// files written where the panel said, with the pixels the operations give,
// and the sources untouched. Also: a file that cannot be read is named in
// the one alert at the end; a batch never replaces a file; the browser's
// Delete key and the queue switch.
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDropEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "Edge/ConvolutionParameters.h"
#include "app/DocMgrTestSupport.h"
#include "app/documents/DBBrowserCell.h"
#include "app/documents/DocMgr.h"
#include "app/documents/DocMgrPanel.h"
#include "app/io/BatchIO.h"
#include "app/io/IOManager.h"
#include "app/io/OutputController.h"
#include "app/io/SaveParameters.h"
#include "document/LayerFixtures.h"
#include "document/documents/QueueDocument.h"
#include "engine/core/ActionData.h"
#include "support/ModalAnswers.h"
#include "support/ModuleTestSupport.h"
#include "ui/WindowFixtures.h"

namespace {

namespace fs = std::filesystem;
using Pixels = std::vector<std::vector<uint32_t>>;

// Uses one bound, 30000, for the waits in these tests. The result tells whether the condition came
// true, so callers assert it; otherwise a stuck job would be taken for a finished one.
bool spinUntil(const std::function<bool()>& done) { return docmgrtest::spinUntil(done, 30000); }

// One entry per layer, in the layer set's order. Comparing two results with == therefore also
// compares the number of layers and their order, not just the pixel values.
Pixels pixelsOf(const Document& document) {
  Pixels all;
  for (const auto& layer : document.pureLayerSet()) all.push_back(layertest::pixelsOf(*layer->bitmap()));
  return all;
}

// Reads in binary mode so that no byte is translated. A file that cannot be opened gives an empty
// string, so a missing file looks like an empty one here; check for existence where that matters.
std::string bytesOf(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A convolution of Edge: centre and right neighbour weighted, or a 3×3 box.
std::shared_ptr<EngineData> convolution(bool box) {
  // The matrix is 9×9 with its centre at (4, 4), and each of the 81 entries is written, zeros
  // included. The weights add up to the denominator: the box has nine ones over 9, the shift has 2
  // + 1 over 3. With a centre of 30 and a right neighbour of 60 the shift gives (2·30 + 60) / 3 =
  // 40.
  auto data = ActionData::engineDataForRootName(convolution::rootName);
  // The title is what actionNames() and the browser's second column show, so the tests tell the
  // two operations apart by it.
  data->setTitle(box ? "Box" : "Shift");
  for (int r = 0; r < 9; ++r)
    for (int c = 0; c < 9; ++c) data->setInt(box && r >= 3 && r <= 5 && c >= 3 && c <= 5 ? 1 : 0, convolution::matrixKey(r, c));
  if (!box) {
    data->setInt(2, convolution::matrixKey(4, 4));
    data->setInt(1, convolution::matrixKey(4, 5));
  }
  data->setInt(box ? 9 : 3, convolution::denominatorKey);
  return data;
}

// The batch save panel as a user answers it: the format chosen with the
// keyboard, the target with a click, the folder typed, then Save or Cancel.
struct PanelAnswer {
  int formatSteps = 1;  // Down presses from the first (native) format: 1 is TIFF
  std::string folder;   // empty: next to each source
  bool backup = false;
  bool save = true;
  // Set by the answer, not by the test: it proves that the batch panel, and no other dialog, came
  // up.
  bool shown = false;
};

// The returned function keeps a reference to the answer, so the PanelAnswer must outlive the
// ModalAnswers that holds the function. The tests declare it first for that reason. If another
// dialog appears, the assertion returns early and shown stays false, which the caller then asserts
// on.
testsupport::ModalAnswers::Answer answerBatchPanel(PanelAnswer& answer) {
  return [&answer](QDialog& dialog) {
    BatchIO& io = BatchIO::sharedInstance();
    ASSERT_EQ(&dialog, io.batchPanel());
    answer.shown = true;
    QComboBox* format = io.exportController()->saveType();
    // Each Down moves one entry on from the current one, so formatSteps is right only while the
    // combo box stands on its first entry when the panel opens.
    for (int i = 0; i < answer.formatSteps; ++i) QTest::keyClick(format, Qt::Key_Down);
    // Button 0 saves next to each source, button 1 into the typed folder. This click has to come
    // before the typing, because the folder field is disabled for target 0.
    QAbstractButton* target = io.exportTarget()->button(answer.folder.empty() ? 0 : 1);
    // Clicks near the left edge, where the indicator is. Qt takes clicks on a radio button or
    // check box only on its indicator and label, so the centre of a wide button with a short label
    // could miss.
    QTest::mouseClick(target, Qt::LeftButton, {}, QPoint(6, target->height() / 2));
    if (!answer.folder.empty()) {
      // The panel is shared between batches, so the field may still hold an earlier folder;
      // without clearing it the new path would be added to the old text.
      io.exportDir()->selectAll();
      QTest::keyClick(io.exportDir(), Qt::Key_Delete);
      QTest::keyClicks(io.exportDir(), QString::fromStdString(answer.folder));
    }
    // A click toggles the box, and the shared panel may still carry the state of an earlier batch.
    // So it is clicked only when it differs from the wanted state.
    if (io.keepBackup()->isChecked() != answer.backup)
      QTest::mouseClick(io.keepBackup(), Qt::LeftButton, {}, QPoint(6, io.keepBackup()->height() / 2));
    QTest::mouseClick(answer.save ? io.saveButton() : io.cancelButton(), Qt::LeftButton);
  };
}

// Plays a drag by sending enter, move and drop straight to the widget. The drop is sent whether or
// not the widget accepted the first two. sendEvent returns after delivery, so the mime data can
// live on the stack.
void dropFiles(QWidget* target, const std::vector<std::string>& paths) {
  QMimeData data;
  QList<QUrl> urls;
  for (const auto& path : paths) urls << QUrl::fromLocalFile(QString::fromStdString(path));
  data.setUrls(urls);
  const QPoint at = target->rect().center();
  QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(target, &enter);
  QDragMoveEvent move(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(target, &move);
  QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(target, &drop);
}

// Gives each test its own document manager, temporary folder and list of alerts. The batch panel
// and the module manager are shared by the whole process, so their state carries over from one
// test to the next.
class BatchQueue : public ::testing::Test {
 protected:
  void SetUp() override {
    // The convolutions built above belong to the Edge module, so without it no test here can queue
    // anything.
    ASSERT_TRUE(testsupport::moduleWithPrincipal(testsupport::sharedManagerWithBuiltModules(), "Edge"));
    windows = std::make_unique<uifixtures::WindowScope>();
    manager = std::make_unique<DocMgr>();
    manager->awakeFromNib();
    IOManager::joinDocumentManager();
    // Alerts are collected as "title: message" instead of being shown, so they cannot block a run
    // and can be counted. The presenter refers to this fixture and must be put back before the
    // fixture goes away.
    previousAlerts = IOManager::setAlertPresenter([this](const std::string& title, const std::string& message) {
      alerts.push_back(title + ": " + message);
    });
  }
  void TearDown() override {
    // A copy, because closing a document changes the manager's own list while the loop runs.
    const auto open = manager->allDocuments();
    for (const auto& document : open) {
      // Jobs are stopped and the edited mark is cleared first, so that close() meets neither
      // running work nor unsaved changes.
      document->stopAllJobs();
      document->clearEdited();
      document->close();
    }
    // Lets events that are already queued, such as a pending reload of the rows, run while the
    // manager still exists. Then the manager goes before the windows, the reverse of SetUp.
    QApplication::processEvents();
    manager.reset();
    windows.reset();
    IOManager::setAlertPresenter(previousAlerts);
  }

  DocMgrPanel* panel() const { return manager->panel(); }

  // Writes a two-layer TIFF into the fixture's folder and answers its path. The check is an EXPECT
  // because gtest's ASSERT macros cannot be used in a function that returns a value.
  std::string source(const std::string& name, int w, int h) {
    const std::string path = folder + "/" + name;
    EXPECT_TRUE(uifixtures::writeTwoLayerTiff(path, w, h));
    return path;
  }

  // The panel shown as the main window with the queue on and every row selected.
  void showQueueWithAllSelected(size_t rows) {
    manager->openWindow();
    // Makes the panel the active window, which the isPanelMain() check at the end relies on.
    QApplication::setActiveWindow(panel());
    // The rows reload when the loop is idle: wait for these documents' rows.
    ASSERT_TRUE(spinUntil([&] {
      // The row count alone is not enough: in a test that runs two batches, one stale row would
      // already match a wanted count of 1. A row counts only when its stamp belongs to a document
      // the manager still has.
      if (size_t(panel()->rowCount()) != rows) return false;
      for (int r = 0; r < panel()->rowCount(); ++r)
        if (!manager->documentWithUniqueStamp(panel()->list()->item(r)->data(DBBrowserCell::tagRole).toInt()))
          return false;
      return true;
    }));
    // The button toggles, so a second call in the same test must not click it again, or the queue
    // would be switched off.
    if (!panel()->scheduleButton()->isChecked()) QTest::mouseClick(panel()->scheduleButton(), Qt::LeftButton);
    ASSERT_TRUE(manager->isScheduling());
    panel()->list()->setFocus();
    // Ctrl+A selects the rows only if the list has the focus, hence the line before. Operations
    // sent to the manager afterwards go to this selection.
    QTest::keyClick(panel()->list(), Qt::Key_A, Qt::ControlModifier);
    ASSERT_EQ(panel()->selectedStamps().size(), rows);
    ASSERT_TRUE(manager->isPanelMain());
  }

  // The pixels the two operations give the file when run by hand.
  Pixels expectedFor(const std::string& path) {
    // Opens the file as an ordinary document, outside the queue, so the expected pixels do not
    // come from the code path under test.
    auto document = Document::initFromFile(path);
    EXPECT_TRUE(document);
    if (!document) return {};
    // Shift first, then box, the same order in which the test queues them. Each operation must
    // finish before the next is added, since the second works on the result of the first.
    for (bool box : {false, true}) {
      EXPECT_TRUE(manager->addEngineData(convolution(box), document));
      EXPECT_TRUE(spinUntil([&] { return document->isIdle(); }));
    }
    // The pixels are copied out before the document is closed.
    Pixels pixels = pixelsOf(*document);
    document->clearEdited();
    document->close();
    return pixels;
  }

  // Declared before the manager, so that even without the resets in TearDown the manager would be
  // destroyed first.
  std::unique_ptr<uifixtures::WindowScope> windows;
  std::unique_ptr<DocMgr> manager;
  std::string folder = testsupport::makeTempDir("batch");
  std::vector<std::string> alerts;
  IOManager::AlertPresenter previousAlerts;
};

TEST_F(BatchQueue, DroppedTiffsWithTwoQueuedOperationsAreSavedIntoTheChosenFolderAndTheSourcesStayAsTheyWere) {
  std::vector<std::string> sources;
  // The width comes from the number of sources made so far: 40, 48 and 56. With different sizes, a
  // result saved under the wrong name cannot match the expected pixels.
  for (const char* name : {"a.tiff", "b.tif", "c.tiff"}) sources.push_back(source(name, 40 + int(sources.size()) * 8, 24));
  std::vector<std::string> before;
  for (const auto& path : sources) before.push_back(bytesOf(path));
  // A file with an image extension that is no image, and one that is no image file at all.
  std::ofstream(folder + "/broken.tiff") << "not a tiff";
  std::ofstream(folder + "/notes.txt") << "skip me";
  const std::string out = testsupport::makeTempDir("batchout");

  std::vector<std::string> dropped = sources;
  dropped.push_back(folder + "/broken.tiff");
  dropped.push_back(folder + "/notes.txt");
  dropFiles(panel()->browser(), dropped);
  // Five paths were dropped but four rows are expected: broken.tiff is taken for its extension and
  // fails later, while notes.txt is turned away at the drop.
  showQueueWithAllSelected(4);
  // Checked first, because the static_cast below is valid only for queue documents.
  for (const auto& document : manager->allDocuments()) ASSERT_TRUE(dynamic_cast<QueueDocument*>(document.get()));

  manager->processEngine(convolution(false));
  manager->processEngine(convolution(true));
  for (const auto& document : manager->allDocuments())
    EXPECT_EQ(static_cast<QueueDocument&>(*document).actionNames(), (std::vector<std::string>{"Shift", "Box"}));
  // The index comes from the element's address, which works because path is a reference into the
  // contiguous vector. Queuing must not touch the files; the operations run on Execute.
  for (const auto& path : sources) EXPECT_EQ(bytesOf(path), before[&path - &sources[0]]) << "queued, not run";
  EXPECT_TRUE(panel()->execButton()->isEnabled());

  PanelAnswer answer;
  answer.folder = out;
  // The answer must be in place before the click: Execute opens a modal panel, and the click does
  // not return until that panel has been answered.
  testsupport::ModalAnswers answers{answerBatchPanel(answer)};
  QTest::mouseClick(panel()->execButton(), Qt::LeftButton);
  ASSERT_TRUE(answer.shown);
  // Waits for both conditions: no batch document pending and no document left open, including the
  // broken one.
  ASSERT_TRUE(spinUntil([&] { return manager->pendingBatchDocuments() == 0 && manager->allDocuments().empty(); }));

  for (size_t i = 0; i < sources.size(); ++i) {
    SCOPED_TRACE(sources[i]);
    EXPECT_EQ(bytesOf(sources[i]), before[i]) << "the source is unchanged";
    // The name keeps the source's stem but takes the extension of the chosen format, so b.tif is
    // written as b.tiff.
    const std::string written = out + "/" + fs::path(sources[i]).stem().string() + ".tiff";
    ASSERT_TRUE(fs::is_regular_file(written));
    auto result = Document::initFromFile(written);
    ASSERT_TRUE(result);
    auto original = Document::initFromFile(sources[i]);
    ASSERT_TRUE(original);
    // Guards the next check: if the operations had changed nothing, equal pixels would prove
    // nothing.
    EXPECT_NE(pixelsOf(*result), pixelsOf(*original)) << "both operations ran";
    EXPECT_EQ(pixelsOf(*result), expectedFor(sources[i]));
    result->close();
    original->close();
  }
  EXPECT_FALSE(fs::exists(out + "/broken.tiff"));
  ASSERT_EQ(alerts.size(), 1u) << "one alert for the whole run";
  EXPECT_NE(alerts[0].find("broken.tiff"), std::string::npos) << alerts[0];
  // The text "broken.tiff" does not contain "a.tiff", so this search finds a mention of the good
  // file and not part of the broken one's name.
  EXPECT_EQ(alerts[0].find("a.tiff"), std::string::npos) << alerts[0];
}

TEST_F(BatchQueue, ABatchNeverReplacesAFileButNumbersItsOutputOrKeepsTheOldFileAsBackup) {
  struct Case {
    bool backup;
    const char* written;  // where the result lands
    const char* kept;     // where the original bytes are afterwards
  };
  // Without a backup the source stays and the result takes the next free number. With one, the
  // source's bytes move to pic~.tiff and the result takes over the name pic.tiff.
  const Case cases[] = {{false, "pic-1.tiff", "pic.tiff"}, {true, "pic.tiff", "pic~.tiff"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.backup);
    // A new folder for each case, so that files from the first do not change the numbering in the
    // second.
    const std::string dir = testsupport::makeTempDir("beside");
    const std::string original = dir + "/pic.tiff";
    ASSERT_TRUE(uifixtures::writeTwoLayerTiff(original, 32, 20));
    const std::string bytes = bytesOf(original);
    dropFiles(panel()->browser(), {original});
    showQueueWithAllSelected(1);
    manager->processEngine(convolution(true));

    PanelAnswer answer;
    // The folder stays empty, which makes the answer choose target 0.
    answer.backup = c.backup;  // next to the source, under the source's own name
    testsupport::ModalAnswers answers{answerBatchPanel(answer)};
    QTest::mouseClick(panel()->execButton(), Qt::LeftButton);
    ASSERT_TRUE(answer.shown);
    ASSERT_TRUE(spinUntil([&] { return manager->pendingBatchDocuments() == 0 && manager->allDocuments().empty(); }));

    EXPECT_EQ(bytesOf(dir + "/" + c.kept), bytes);
    const std::string written = dir + "/" + c.written;
    ASSERT_TRUE(fs::is_regular_file(written));
    EXPECT_NE(bytesOf(written), bytes);
    auto result = Document::initFromFile(written);
    ASSERT_TRUE(result);
    result->close();
    EXPECT_TRUE(alerts.empty());
  }
}

TEST_F(BatchQueue, ClaimedOutputNames) {
  const std::string dir = testsupport::makeTempDir("claim");
  // Each file holds its own name as text, so its content later shows which file was moved where.
  auto make = [&](const std::string& name, const std::string& text) { std::ofstream(dir + "/" + name) << text; };
  struct Case {
    std::vector<std::string> present;  // files there before
    bool folderBackup;                 // "x~.tiff" is a folder
    bool backup;
    std::string answer;
    std::string backupHolds;  // what "x~.tiff" holds afterwards ("" = not checked)
  };
  // Read a row as: files present, folder in the way, backup wanted, name answered, backup content.
  // With x.tiff and x-1.tiff present and no backup, 0 and 1 are taken and the answer is x-2.tiff.
  // With x.tiff and x~.tiff present and a backup wanted, x~.tiff ends up holding "x.tiff", so the
  // older backup is gone.
  const Case cases[] = {
      {{}, false, false, "x.tiff", ""},
      {{}, false, true, "x.tiff", ""},
      {{"x.tiff"}, false, false, "x-1.tiff", ""},
      {{"x.tiff", "x-1.tiff"}, false, false, "x-2.tiff", ""},
      {{"x.tiff"}, false, true, "x.tiff", "x.tiff"},
      {{"x.tiff", "x~.tiff"}, false, true, "x.tiff", "x.tiff"},  // an older backup gives way
      {{"x.tiff"}, true, true, "x-1.tiff", ""},                   // a folder never does
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer + (c.backup ? " with backup" : ""));
    fs::remove_all(dir);
    fs::create_directories(dir);
    for (const auto& name : c.present) make(name, name);
    if (c.folderBackup) fs::create_directory(dir + "/x~.tiff");
    // Nothing is saved here, so any move to x~.tiff is done by the claim itself, before the caller
    // writes a byte.
    EXPECT_EQ(SaveParameters::claimBatchOutputName(dir + "/x.tiff", c.backup), dir + "/" + c.answer);
    if (!c.backupHolds.empty()) {
      EXPECT_EQ(bytesOf(dir + "/x~.tiff"), c.backupHolds);
    }
    if (c.folderBackup) {
      EXPECT_TRUE(fs::is_directory(dir + "/x~.tiff"));
    }
  }
  // A dangling link is something there too.
  fs::remove_all(dir);
  fs::create_directories(dir);
  // The target does not exist, and std::filesystem::exists follows links and would report false
  // here. The claim must still count the link as taken and go on to x-1.tiff.
  fs::create_symlink(dir + "/nowhere", dir + "/x.tiff");
  EXPECT_EQ(SaveParameters::claimBatchOutputName(dir + "/x.tiff", false), dir + "/x-1.tiff");
}

// Goes through Execute with an empty list of operations. Pixels are compared, not bytes, because
// the output is encoded anew.
TEST_F(BatchQueue, AQueueDocumentWithoutOperationsIsStillSavedUnchanged) {
  const std::string original = source("plain.tiff", 24, 16);
  const std::string out = testsupport::makeTempDir("plainout");
  dropFiles(panel()->browser(), {original});
  showQueueWithAllSelected(1);
  PanelAnswer answer;
  answer.folder = out;
  testsupport::ModalAnswers answers{answerBatchPanel(answer)};
  QTest::mouseClick(panel()->execButton(), Qt::LeftButton);
  ASSERT_TRUE(answer.shown);
  ASSERT_TRUE(spinUntil([&] { return manager->pendingBatchDocuments() == 0 && manager->allDocuments().empty(); }));
  auto result = Document::initFromFile(out + "/plain.tiff");
  auto input = Document::initFromFile(original);
  ASSERT_TRUE(result && input);
  EXPECT_EQ(pixelsOf(*result), pixelsOf(*input));
  result->close();
  input->close();
  EXPECT_TRUE(alerts.empty());
}

TEST_F(BatchQueue, CancellingTheSavePanelLeavesTheQueueAsItWas) {
  dropFiles(panel()->browser(), {source("a.tiff", 16, 16)});
  showQueueWithAllSelected(1);
  manager->processEngine(convolution(false));
  PanelAnswer answer;
  answer.save = false;
  testsupport::ModalAnswers answers{answerBatchPanel(answer)};
  QTest::mouseClick(panel()->execButton(), Qt::LeftButton);
  ASSERT_TRUE(answer.shown);
  // No waiting is needed: the panel has been answered by the time the click returns. The document
  // must still be there, unlaunched and with its operation, so that Execute can be tried again.
  ASSERT_EQ(manager->allDocuments().size(), 1u);
  auto& queued = static_cast<QueueDocument&>(*manager->allDocuments().front());
  EXPECT_FALSE(queued.isLaunched());
  EXPECT_EQ(queued.actionNames(), std::vector<std::string>{"Shift"});
  EXPECT_EQ(manager->pendingBatchDocuments(), 0u);
}

TEST_F(BatchQueue, TheBrowserTakesOnlyReadableDropsAndItsDeleteKeyFollowsTheSelectedColumn) {
  // Measured before the queue is switched on, as the reference for the doubled width below.
  const int width = panel()->width();
  // This file is never created, and its extension is not an image's either.
  dropFiles(panel()->browser(), {folder + "/readme.txt"});
  QApplication::processEvents();
  EXPECT_TRUE(manager->allDocuments().empty()) << "nothing readable, nothing added";

  dropFiles(panel()->browser(), {source("a.tiff", 16, 16), source("b.tiff", 16, 16)});
  showQueueWithAllSelected(2);
  EXPECT_EQ(panel()->width(), width * 2);
  EXPECT_TRUE(panel()->browser()->column(1)->isVisible());
  // Queues Shift, Box, Shift for both documents. The repeated title lets the check below show that
  // one entry was removed by its position and that its neighbours stayed.
  manager->processEngine(convolution(false));
  manager->processEngine(convolution(true));
  manager->processEngine(convolution(false));

  // One document selected: its queued actions in the second column.
  QListWidget* documents = panel()->list();
  // A plain click replaces the selection of both rows by this one. Item views receive the mouse on
  // their viewport, so the click goes there, in the viewport's coordinates.
  QTest::mouseClick(documents->viewport(), Qt::LeftButton, {}, documents->visualItemRect(documents->item(0)).center());
  ASSERT_EQ(panel()->selectedStamps().size(), 1u);
  auto first = manager->documentWithUniqueStamp(panel()->selectedStamps().front());
  auto& queued = static_cast<QueueDocument&>(*first);
  QListWidget* actions = panel()->browser()->column(1);
  ASSERT_EQ(actions->count(), 3);
  EXPECT_EQ(actions->item(1)->text(), "Box");
  QTest::mouseClick(actions->viewport(), Qt::LeftButton, {}, actions->visualItemRect(actions->item(1)).center());
  // The document in column 0 is still selected at this point, yet Delete must act on the action.
  // The count of two documents below confirms it.
  QTest::keyClick(actions, Qt::Key_Delete);
  EXPECT_EQ(queued.actionNames(), (std::vector<std::string>{"Shift", "Shift"})) << "only the selected action goes";
  EXPECT_EQ(actions->count(), 2);
  EXPECT_EQ(manager->allDocuments().size(), 2u);

  // Only column 0 selected: Delete closes the selected document.
  actions->clearSelection();
  documents->setFocus();
  QTest::keyClick(documents, Qt::Key_Delete);
  EXPECT_EQ(manager->allDocuments().size(), 1u);
  EXPECT_NE(manager->allDocuments().front(), first);

  // The queue off and on again: the panel's width comes back, the selection stays.
  ASSERT_TRUE(spinUntil([&] { return panel()->rowCount() == 1; }));
  // Closing the first document took its selection along, so the remaining row is selected here;
  // this is the selection that must survive switching the queue off and on.
  QTest::mouseClick(documents->viewport(), Qt::LeftButton, {}, documents->visualItemRect(documents->item(0)).center());
  QTest::mouseClick(panel()->scheduleButton(), Qt::LeftButton);
  EXPECT_EQ(panel()->width(), width);
  EXPECT_FALSE(panel()->execButton()->isVisible());
  EXPECT_TRUE(documents->item(0)->data(DBBrowserCell::leafRole).toBool()) << "a leaf while the queue is off";
  EXPECT_EQ(documents->item(0)->foreground().color(), QColor(Qt::blue));
  QTest::mouseClick(panel()->scheduleButton(), Qt::LeftButton);
  EXPECT_EQ(panel()->width(), width * 2);
  EXPECT_EQ(panel()->selectedStamps().size(), 1u);
  EXPECT_FALSE(documents->item(0)->data(DBBrowserCell::leafRole).toBool()) << "unlaunched: a branch";
  EXPECT_TRUE(panel()->execButton()->isEnabled());
}

TEST_F(BatchQueue, ThePanelsAreTidy) {
  dropFiles(panel()->browser(), {source("a.tiff", 16, 16)});
  showQueueWithAllSelected(1);
  {
    SCOPED_TRACE("queue panel");
    docmgrtest::expectTidyLayout(panel());
  }
  BatchIO& io = BatchIO::sharedInstance();
  // Gives the panel the size its layout asks for before that layout is checked.
  io.batchPanel()->adjustSize();
  docmgrtest::ShownAsPlainWindow shown(io.batchPanel());
  docmgrtest::expectTidyLayout(io.batchPanel());
  // The folder field and its button are usable only for a folder target
  // (the shared panel keeps the target an earlier batch chose).
  QTest::mouseClick(io.exportTarget()->button(0), Qt::LeftButton, {}, QPoint(6, 6));
  EXPECT_FALSE(io.exportDir()->isEnabled());
  QTest::mouseClick(io.exportTarget()->button(1), Qt::LeftButton, {}, QPoint(6, 6));
  EXPECT_TRUE(io.exportDir()->isEnabled());
  EXPECT_TRUE(io.chooseButton()->isEnabled());
  // Goes back to target 0 to show that the button is disabled again after having been enabled, not
  // just at the start.
  QTest::mouseClick(io.exportTarget()->button(0), Qt::LeftButton, {}, QPoint(6, 6));
  EXPECT_FALSE(io.chooseButton()->isEnabled());
}

// Not a check: the queue with three documents, one selected with its queued
// actions, beside the batch save panel, for looking at them on a virtual
// display (--gtest_also_run_disabled_tests; ORVELLA_SHOT_MS sets how long).
TEST_F(BatchQueue, DISABLED_ShowQueueAndSavePanel) {
  // The time is in milliseconds, 6000 when the variable is not set. Text that is no number gives 0
  // through atoi, so the windows would be gone almost at once.
  const int ms = std::getenv("ORVELLA_SHOT_MS") ? std::atoi(std::getenv("ORVELLA_SHOT_MS")) : 6000;
  dropFiles(panel()->browser(), {source("harbour at dusk.tiff", 16, 16), source("beach.tif", 16, 16),
                                 source("scan-0042.tiff", 16, 16)});
  showQueueWithAllSelected(3);
  manager->processEngine(convolution(false));
  manager->processEngine(convolution(true));
  QListWidget* documents = panel()->list();
  QTest::mouseClick(documents->viewport(), Qt::LeftButton, {}, documents->visualItemRect(documents->item(1)).center());
  panel()->move(40, 40);
  BatchIO& io = BatchIO::sharedInstance();
  // Shown without exec() and not modal, so that the panel and the queue window can stand side by
  // side. The panel is shared, so the modal flag is set again at the end.
  io.batchPanel()->setModal(false);
  io.exportController()->updateToReflectEngineData(nullptr);
  io.batchPanel()->adjustSize();
  io.batchPanel()->show();
  io.batchPanel()->move(560, 40);
  // Runs the event loop while waiting; a plain sleep would leave the windows unpainted.
  QTest::qWait(ms);
  io.batchPanel()->hide();
  io.batchPanel()->setModal(true);
}

}  // namespace
