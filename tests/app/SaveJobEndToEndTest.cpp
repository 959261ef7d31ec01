// The main road in the running application's classes: a TIFF opened from
// the file manager into a window, Edge's convolution applied through the
// document manager, Save As TIFF with LZW and Save As ovdoc through the save
// panel, both files opened again with the same pixels; and a save over a
// locked file that fails with an alert, the document left edited and the
// file as it was.
#include <QComboBox>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <QFileDialog>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "Edge/ConvolutionParameters.h"
#include "app/documents/DocMgr.h"
#include "app/DocMgrTestSupport.h"
#include "app/io/IOManager.h"
#include "app/io/SimpleTiffOutput.h"
#include "app/io/OVOutput.h"
#include "app/io/OutputManager.h"
#include "app/WriterFixtures.h"
#include "engine/core/ActionData.h"
#include "engine/jobs/Scheduler.h"
#include "kit/HVDefaults.h"
#include "support/ModuleTestSupport.h"
#include "ui/WindowFixtures.h"
#include "ui/window/DocView.h"

#include <QButtonGroup>
#include <QAbstractButton>

namespace {

using Pixels = std::vector<std::vector<uint32_t>>;

bool spinUntil(const std::function<bool()>& done) { return docmgrtest::spinUntil(done, 20000); }

// Gives one entry for each layer, in layer order, so comparing two results also compares the
// number of layers.
Pixels pixelsOf(const Document& document) {
  Pixels all;
  for (const auto& layer : document.pureLayerSet()) all.push_back(layertest::pixelsOf(*layer->bitmap()));
  return all;
}

// A file that cannot be opened gives an empty string and no error, so a missing backup shows up as
// a mismatch with the original bytes.
std::string bytesOf(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class SaveJobEndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    // convolve() later asks for the action by its root name, and the tests cannot go on without
    // the Edge module.
    ASSERT_TRUE(testsupport::moduleWithPrincipal(testsupport::sharedManagerWithBuiltModules(), "Edge"));
    windows = std::make_unique<uifixtures::WindowScope>();
    manager = std::make_unique<DocMgr>();
    manager->awakeFromNib();
    IOManager::joinDocumentManager();
    // Alerts are collected as "title: message" and not shown, so a failing save does not stop at a
    // dialog and the tests can count them.
    previousAlerts = IOManager::setAlertPresenter([this](const std::string& title, const std::string& message) {
      alerts.push_back(title + ": " + message);
    });
    // Plays the user in the save panel: picks the format, sets one option of it, names the file
    // and accepts by returning true. It reads format and answer when the panel runs, not when this
    // is set up.
    IOManager::setSavePanelRunner([this](QFileDialog& panel) {
      IOManager& io = IOManager::sharedInstance();
      io.outFormat()->setCurrentIndex(format);
      // Setting the index from code does not send the signal that a user's choice would send
      // (activated), so the change is passed on by hand.
      io.outputFormatChanged(format);
      // The cast is unchecked and relies on the order of the providers: 0 is the OVOutput and 1
      // the SimpleTiffOutput. If that order changes, this code must change with it. Entry 1 of the
      // compression list is the one the test later finds as LZW in the file.
      if (format == 1) static_cast<SimpleTiffOutput*>(OutputManager::sharedInstance().providerAtIndex(1))
                           ->compression()->setCurrentIndex(1);
      if (format == 0) static_cast<OVOutput*>(OutputManager::sharedInstance().providerAtIndex(0))
                           ->undoMatrix()->button(1)->click();
      panel.selectFile(QString::fromStdString(answer));
      return true;
    });
  }
  void TearDown() override {
    const auto open = manager->allDocuments();  // closing takes them off the list
    for (const auto& document : open) {
      // Jobs are stopped before the document is closed, and the edit mark is cleared so that no
      // unsaved change is left at closing.
      document->stopAllJobs();
      document->clearEdited();
      document->close();
    }
    // Events queued by closing are handled while the manager and the windows still exist; both are
    // released right after.
    QApplication::processEvents();
    manager.reset();
    windows.reset();
    // The presenter set above writes into this fixture's list, so the previous one must be back
    // before the fixture is destroyed.
    IOManager::setAlertPresenter(previousAlerts);
    IOManager::setSavePanelRunner(nullptr);
  }

  std::shared_ptr<Document> openOne(const std::string& path) {
    const size_t before = manager->allDocuments().size();
    IOManager::sharedInstance().openDocuments({path});
    // Opening is not finished when the call returns. The document has arrived when the list is one
    // longer and no modal state is left; if that does not happen in time, the answer is null.
    if (!spinUntil([&] { return manager->allDocuments().size() == before + 1 && !IOManager::runsModal(); })) return nullptr;
    return manager->documentWithAbsolutePath(path);
  }

  void convolve(const std::shared_ptr<Document>& document) {
    auto data = ActionData::engineDataForRootName(convolution::rootName);
    data->setTitle("Convolution");
    // All 81 cells are cleared, then the centre gets 2 and the cell next to it 1, over a
    // denominator of 3. As 2 + 1 is 3, flat areas keep their value while edges change: 90 beside
    // 60 gives (2 * 90 + 60) / 3 = 80.
    for (int r = 0; r < 9; ++r)
      for (int c = 0; c < 9; ++c) data->setInt(0, convolution::matrixKey(r, c));
    data->setInt(2, convolution::matrixKey(4, 4));
    data->setInt(1, convolution::matrixKey(4, 5));
    data->setInt(3, convolution::denominatorKey);
    // A failed assertion ends just this helper and not the test that called it, so the tests check
    // the mark, the pixels or the file afterwards.
    ASSERT_TRUE(manager->addEngineData(data, document));
    ASSERT_TRUE(spinUntil([&] { return document->isIdle(); }));
  }

  std::vector<std::shared_ptr<Engine>> saveAs(const std::shared_ptr<Document>& document, int withFormat,
                                             const std::string& path) {
    // Both values must be set before the call below, because the panel runner reads them during
    // it. The jobs are returned unfinished, and the caller waits for them.
    format = withFormat;
    answer = path;
    return manager->saveDocumentAs({document}, true);
  }

  // Declared before the manager and so destroyed after it, the same order that TearDown follows.
  std::unique_ptr<uifixtures::WindowScope> windows;
  std::unique_ptr<DocMgr> manager;
  std::string folder = testsupport::makeTempDir("e2e");
  std::vector<std::string> alerts;
  IOManager::AlertPresenter previousAlerts;
  int format = 0;
  std::string answer;
};

TEST_F(SaveJobEndToEnd, AConvolvedTiffSavedAsTiffAndOvdocOpensAgainWithTheSamePixels) {
  const std::string source = folder + "/source.tif";
  ASSERT_TRUE(uifixtures::writeTwoLayerTiff(source, 48, 32));
  auto document = openOne(source);
  ASSERT_TRUE(document);
  ASSERT_TRUE(uifixtures::viewOf(*document));
  const Pixels original = pixelsOf(*document);
  convolve(document);
  EXPECT_TRUE(document->isEdited());
  const Pixels edited = pixelsOf(*document);
  // Without a real change in the pixels, the comparisons after reopening would pass even for files
  // that hold the old image.
  ASSERT_NE(edited, original);

  const std::string tiff = folder + "/out.tiff";
  // The name is given without an extension, and the document must come out as out.tiff, so the
  // chosen format supplies it.
  ASSERT_TRUE(DocMgr::waitForSaves(saveAs(document, 1, folder + "/out")));
  EXPECT_EQ(document->documentName(), tiff);
  EXPECT_FALSE(document->isEdited());
  const auto images = writertest::readTiff(tiff);
  // Two layers give two images in the file. Checking the compression of both shows that the option
  // set in the panel reached the writer.
  ASSERT_EQ(images.size(), 2u);
  for (const auto& image : images) EXPECT_EQ(image.compression, COMPRESSION_LZW);

  const std::string native = folder + "/out.ovdoc";
  ASSERT_TRUE(DocMgr::waitForSaves(saveAs(document, 0, native)));
  EXPECT_EQ(document->documentName(), native);
  EXPECT_TRUE(std::filesystem::is_regular_file(native));
  EXPECT_EQ(pixelsOf(*document), edited) << "saving leaves the pixels alone";
  // The document now carries the name out.ovdoc. It must be gone from the list before that path is
  // opened, or the live document could be found in place of the file's content.
  document->close();
  document.reset();
  ASSERT_TRUE(spinUntil([&] { return manager->allDocuments().empty(); }));

  for (const std::string& path : {tiff, native}) {
    SCOPED_TRACE(path);
    auto back = openOne(path);
    ASSERT_TRUE(back);
    EXPECT_EQ(pixelsOf(*back), edited);
    EXPECT_FALSE(back->isEdited());
  }
  EXPECT_TRUE(alerts.empty());
}

TEST_F(SaveJobEndToEnd, SavingOverALockedFileFailsWithAnAlertAndKeepsTheEditAndTheFile) {
  const std::string source = folder + "/locked.tiff";
  ASSERT_TRUE(uifixtures::writeTwoLayerTiff(source, 24, 16));
  auto document = openOne(source);
  ASSERT_TRUE(document);
  convolve(document);
  ASSERT_TRUE(document->isEdited());
  // The file is locked after it was opened and edited, so it is the save that meets the lock.
  std::filesystem::permissions(source, std::filesystem::perms::owner_read | std::filesystem::perms::group_read |
                                           std::filesystem::perms::others_read);
  const std::string before = bytesOf(source);

  const auto saves = manager->saveDocuments({document});
  // A job is still made for the locked file; the failure comes out when it is waited for.
  ASSERT_EQ(saves.size(), 1u);
  EXPECT_FALSE(DocMgr::waitForSaves(saves));
  ASSERT_EQ(alerts.size(), 1u);
  EXPECT_NE(alerts[0].find("locked.tiff"), std::string::npos);
  EXPECT_TRUE(document->isEdited());
  EXPECT_EQ(document->documentName(), source);
  EXPECT_EQ(bytesOf(source), before);
}

TEST_F(SaveJobEndToEnd, WithTheBackupSettingSaveKeepsThePreviousFileAndAFolderInTheWayIsRefusedWithAnAlert) {
  HVInitDefaults();  // as the launch does
  // Puts the setting back however the test ends, even when an assertion leaves it early. The old
  // value is read when the object is made, so it must stand after HVInitDefaults and before the
  // setting is changed.
  struct Restore {
    bool was = HVBoolForKey("doesBackup");
    ~Restore() {
      HVRegisterBool("doesBackup", was);
      HVSetDefaults(nullptr);
    }
  } restore;
  HVRegisterBool("doesBackup", true);
  ASSERT_TRUE(IOManager::sharedInstance().backupFileRequested());
  const std::string source = folder + "/kept.tiff";
  ASSERT_TRUE(uifixtures::writeTwoLayerTiff(source, 24, 16));
  const std::string original = bytesOf(source);
  auto document = openOne(source);
  ASSERT_TRUE(document);
  convolve(document);
  EXPECT_TRUE(DocMgr::waitForSaves(manager->saveDocuments({document})));
  // The previous file is kept beside the new one, with a tilde before the extension: kept.tiff
  // becomes kept~.tiff. The comparison sits inside EXPECT_TRUE, so a failure does not print both
  // files.
  EXPECT_TRUE(bytesOf(folder + "/kept~.tiff") == original);
  EXPECT_NE(bytesOf(source), original);

  // Saving the archive form over a folder of the user's that happens to
  // carry the document's extension: refused, the folder untouched.
  const std::string theirs = folder + "/theirs.ovdoc";
  std::filesystem::create_directory(theirs);
  // The temporary stream closes at the end of the statement, so the letter is on disk before the
  // save is tried.
  std::ofstream(theirs + "/letter.txt") << "Dear ...";
  EXPECT_FALSE(DocMgr::waitForSaves(saveAs(document, 0, theirs)));
  // Exactly one alert in the whole test also shows that the earlier save with a backup raised
  // none.
  ASSERT_EQ(alerts.size(), 1u);
  EXPECT_NE(alerts[0].find("theirs.ovdoc"), std::string::npos) << alerts[0];
  EXPECT_EQ(bytesOf(theirs + "/letter.txt"), "Dear ...");
  // The refused save must not rename the document, although Save As was asked for; it still
  // belongs to kept.tiff.
  EXPECT_EQ(document->documentName(), source);
}

}  // namespace
