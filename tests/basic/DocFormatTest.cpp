// The document-format modifier of the Basic module: its panel chooses a
// format with the application's chooser, the job run by the document
// manager on a document in its window sets the document's default export
// settings (what Save uses without a panel) as one undo step, and the undo
// step is archived with the document, referring to the document that reads
// it back.
#include <QComboBox>
#include <QFileDialog>
#include <QTest>
#include <gtest/gtest.h>

#include "app/documents/DocMgr.h"
#include "app/io/IOManager.h"
#include "app/io/OutputController.h"
#include "app/io/OutputManager.h"
#include "document/DocumentTestSupport.h"
#include "engine/JobTestSupport.h"
#include "engine/core/EngineData.h"
#include "engine/jobs/Scheduler.h"
#include "engine/modules/Interface.h"
#include "raster/OBitmap.h"
#include "raster/UndoEntry.h"
#include "raster/UndoHistory.h"
#include "support/ModuleTestSupport.h"
#include "support/PanelLayout.h"
#include "support/PanelShot.h"
#include "ui/window/DocView.h"

namespace {

using jobtest::MainLoop;

std::string format(int index) { return OutputManager::sharedInstance().outputFormatDescriptions().at(size_t(index)); }

std::shared_ptr<EngineData> docFormatData() {
  auto data = EngineData::engineDataForRootName("DocFormat");
  data->interface()->modifyDataToReflectDefaults(*data);
  return data;
}

PlistValue settingsOf(const std::string& formatName, const std::string& compression = "") {
  PlistValue settings = PlistValue::Dictionary{};
  settings.setObjectForKey("IOFormatName", formatName);
  if (!compression.empty()) settings.setObjectForKey("Compression", compression);
  return settings;
}

class DocFormat : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(testsupport::moduleWithPrincipal(testsupport::sharedManagerWithBuiltModules(), "Basic"));
    Scheduler::sharedInstance().threadPool().setThreadLimit(2);
    DocView::installViewMaker();  // documents open in their windows
    notifications.onPost = [](const std::string&, const Notification&) { MainLoop::poke(); };
    document = allocWithDedicatedZone<Document>();
    document->setDocumentName("/tmp/picture.tif");
    notifications.watch(static_cast<const Document*>(document.get()), "D");
    auto bitmap = HVBitmap::initWithBitmapDataPlanes<OBitmap>(nullptr, 20, 16, 8, 4, true, false, NSDeviceRGBColorSpace);
    document->setupWithBitmap(bitmap);
    document->spawnView();
  }
  void TearDown() override {
    MainLoop::waitUntil([] { return !Scheduler::sharedInstance().isBusy(); });
    document->clearEdited();
    document->close();
    Document::setViewMaker(nullptr);
  }
  // The data run on the document as the action manager runs it.
  void apply(const std::shared_ptr<EngineData>& data) {
    const auto idle = std::count(events.begin(), events.end(), "D DocumentIdle");
    documents.processEngine({document}, data);
    ASSERT_TRUE(MainLoop::waitUntil([&] { return std::count(events.begin(), events.end(), "D DocumentIdle") > idle; }));
  }
  // The format the Save As panel starts with (the panel is then cancelled).
  int saveAsPanelFormat() {
    int shown = -1;
    IOManager& io = IOManager::sharedInstance();
    IOManager::setSavePanelRunner([&](QFileDialog&) {
      shown = io.outFormat()->currentIndex();
      return false;
    });
    io.outputInfoForDocument(*document, true);
    IOManager::setSavePanelRunner(nullptr);
    return shown;
  }
  std::string silentFormat() {
    return IOManager::sharedInstance().silentOutputInfoForDocument(*document).objectForKey("IOFormatName").asString();
  }

  DocMgr documents;  // the application's one manager
  std::vector<std::string> events;
  docsupport::NotificationLog notifications{&events};
  std::shared_ptr<Document> document;
};

TEST_F(DocFormat, ThePanelsFormatBecomesTheDocumentsDefaultAndUndoTakesItBack) {
  ASSERT_FALSE(document->documentViews().empty()) << "the document has its window";
  const std::string fromName = silentFormat();  // a TIFF name saves as TIFF
  ASSERT_FALSE(fromName.empty());

  auto data = docFormatData();
  auto panel = data->interface();
  ASSERT_TRUE(panel && panel->inspectorView());
  EXPECT_EQ(panel->interfaceType(), 1);
  auto* chooser = panel->inspectorView()->findChild<OutputController*>("controller");
  ASSERT_TRUE(chooser);
  QWidget* window = panel->inspectorView()->window();
  window->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
  // The user picks the last format offered.
  QComboBox* type = chooser->saveType();
  const int last = type->count() - 1;
  ASSERT_GT(last, 0);
  type->setFocus();
  for (int i = 0; i < last; ++i) QTest::keyClick(type, Qt::Key_Down);
  ASSERT_EQ(type->currentIndex(), last);
  // Laid out: the pop-up and the chosen format's options inside the window.
  EXPECT_TRUE(type->isVisible());
  EXPECT_TRUE(window->rect().contains(QRect(type->mapTo(window, QPoint(0, 0)), type->size())));
  EXPECT_GT(type->width(), type->fontMetrics().horizontalAdvance(type->currentText()));
  testsupport::expectControlsInsideWithoutOverlap(panel->inspectorView());
  chooser->modeChanged();
  panel->modifyDataToReflectSettings(*data);
  EXPECT_EQ(data->objectForKey("EngineName").asString(), "DocFormatEngine");
  ASSERT_NE(format(last), fromName);

  apply(data);
  EXPECT_EQ(document->defaultExportSettings(), data->objectForKey("Parameters"));
  EXPECT_EQ(silentFormat(), format(last)) << "Save without a panel takes the new format";
  EXPECT_EQ(saveAsPanelFormat(), last) << "the save panel starts with it";
  ASSERT_TRUE(document->canUndo());
  EXPECT_EQ(document->undoHistory().undoLevels().back()->title(), "ExportTypeUndoEntry");
  document->undo();
  EXPECT_TRUE(document->defaultExportSettings().isNil());
  EXPECT_EQ(silentFormat(), fromName);
  EXPECT_EQ(format(saveAsPanelFormat()), fromName);
  document->redo();
  EXPECT_EQ(silentFormat(), format(last));
  window->close();
}

TEST_F(DocFormat, EachRunIsAStepAndAQueuedJobKeepsItsOwnCopy) {
  auto first = docFormatData();
  first->setObject(settingsOf(format(1), "2"), "Parameters");
  apply(first);
  auto second = docFormatData();
  second->setObject(settingsOf(format(2)), "Parameters");
  auto engine = second->engineForLevel(1);
  ASSERT_TRUE(engine);
  // Changed after the job was made: the job sets what the data held then.
  second->setObject(settingsOf(format(3)), "Parameters");
  engine->setDocument(document.get());
  const auto idle = std::count(events.begin(), events.end(), "D DocumentIdle");
  document->addJob(engine);
  ASSERT_TRUE(MainLoop::waitUntil([&] { return std::count(events.begin(), events.end(), "D DocumentIdle") > idle; }));
  EXPECT_EQ(document->defaultExportSettings(), settingsOf(format(2)));
  document->undo();
  EXPECT_EQ(document->defaultExportSettings(), settingsOf(format(1), "2"));
  // Without "Parameters" the run clears the settings, undoably too.
  apply(docFormatData());
  EXPECT_TRUE(document->defaultExportSettings().isNil());
  document->undo();
  EXPECT_EQ(document->defaultExportSettings(), settingsOf(format(1), "2"));
  document->undo();
  EXPECT_TRUE(document->defaultExportSettings().isNil());
}

TEST_F(DocFormat, AStoppedJobChangesNothing) {
  document->setDefaultExportSettings(settingsOf(format(1)));
  auto data = docFormatData();
  data->setObject(settingsOf(format(2)), "Parameters");
  auto engine = data->engineForLevel(1);
  ASSERT_TRUE(engine);
  engine->setDocument(document.get());
  engine->setIsPaused(true);
  const auto idle = std::count(events.begin(), events.end(), "D DocumentIdle");
  document->addJob(engine);
  engine->abortEngine();
  engine->setIsPaused(false);
  ASSERT_TRUE(MainLoop::waitUntil([&] { return std::count(events.begin(), events.end(), "D DocumentIdle") > idle; }));
  EXPECT_EQ(document->defaultExportSettings(), settingsOf(format(1)));
  EXPECT_FALSE(document->canUndo());
}

TEST_F(DocFormat, TheUndoStepIsArchivedWithTheDocumentThatReadsItBack) {
  document->setDefaultExportSettings(settingsOf(format(1), "3"));
  auto data = docFormatData();
  data->setObject(settingsOf(format(2)), "Parameters");
  apply(data);
  const std::vector<uint8_t> archive = document->archivedRepresentationWithCompression(false);
  ASSERT_FALSE(archive.empty());

  auto copy = allocWithDedicatedZone<Document>();
  ASSERT_TRUE(copy->setupFromArchivedRepresentationInData(archive));
  ASSERT_TRUE(copy->canUndo());
  EXPECT_TRUE(copy->defaultExportSettings().isNil()) << "the settings are not part of the archive";
  copy->setDefaultExportSettings(settingsOf(format(3)));
  copy->undo();  // swaps with the copy's own settings, not the original's
  EXPECT_EQ(copy->defaultExportSettings(), settingsOf(format(1), "3"));
  EXPECT_EQ(document->defaultExportSettings(), settingsOf(format(2)));
  copy->redo();
  EXPECT_EQ(copy->defaultExportSettings(), settingsOf(format(3)));
  copy->clearEdited();
  copy->close();
}

// Not a check: shows the panel for a while, to be looked at:
//   shot out.png 4 -- build/tests/test_basic --gtest_also_run_disabled_tests --gtest_filter='DocFormat.DISABLED_*'
TEST_F(DocFormat, DISABLED_ShowPanel) {
  auto data = docFormatData();
  const std::vector<std::shared_ptr<Interface>> panels{data->interface()};
  testsupport::showSideBySide(panels);
  testsupport::keepShowing();
}

}  // namespace
