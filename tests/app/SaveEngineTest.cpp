// The save job: the file it writes, where, and the name and edit state it
// leaves the document with.
#include "app/io/SaveEngine.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "document/DocumentTestSupport.h"
#include "document/layers/Layer.h"
#include "engine/JobTestSupport.h"
#include "engine/core/EngineData.h"
#include "kit/MemoryManagement.h"
#include "raster/OBitmap.h"
#include "support/TestSupport.h"

using docsupport::NotificationLog;
using jobtest::MainLoop;

namespace {

// Runs save jobs on real documents in a temporary folder. The two hooks that the file manager
// would fill are replaced for each test and put back afterwards.
class SaveEngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = testsupport::makeTempDir("save");
    // The wait in save() runs on the main loop, so each notification pokes it to look at the log
    // again.
    notifications.onPost = [](const std::string&, const Notification&) { MainLoop::poke(); };
    // The file manager, once made, turns failures into alerts; here they are only counted.
    previousReporter = SaveEngine::setFailureReporter([this](const PlistValue&) { ++failuresReported; });
    // The job on its own: the document's stored settings, not the file manager's.
    previousSilent = SaveEngine::setSilentParameters(nullptr);
  }
  void TearDown() override {
    // The reporter set above captures this fixture, so it must be replaced before the fixture is
    // destroyed.
    SaveEngine::setFailureReporter(previousReporter);
    SaveEngine::setSilentParameters(previousSilent);
  }

  // A clean document read from a one-layer TIFF at folder/name.
  std::shared_ptr<Document> readDocument(const std::string& name) {
    auto bitmap = HVBitmap::initWithBitmapDataPlanes<OBitmap>(nullptr, 3, 2, 8, 4, true, false, NSDeviceRGBColorSpace);
    // Both rows get the same three opaque pixels, so the test that reads the file back can look at
    // one pixel and expect red 10 and blue 30.
    const std::vector<RGBAPixel> row(3, RGBAPixel{10, 20, 30, 255});
    for (int y = 0; y < 2; ++y) bitmap->putRGBAPixel(row.data(), 0, y, 3);
    const auto bytes = bitmap->TIFFRepresentation();
    const std::string path = folder + "/" + name;
    // The stream is a temporary, closed at the end of this statement, so the file is complete
    // before the document reads it. The bytes are TIFF whatever the name's extension says.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    auto document = allocWithDedicatedZone<Document>();
    EXPECT_TRUE(document->setupFromFile(path));
    return document;
  }

  // Runs a save job with these parameters (none when nil) to its end.
  std::shared_ptr<Engine> save(Document& document, const PlistValue& parameters) {
    // The job is made from its data: the engine's name and the parameters go in first, then
    // engineForLevel builds the engine. The cast below checks that the name led to a SaveEngine.
    auto data = std::make_shared<EngineData>();
    data->setObject("SaveEngine", engineKey);
    data->setObject(parameters, "Parameters");
    auto engine = data->engineForLevel(1);
    EXPECT_TRUE(std::dynamic_pointer_cast<SaveEngine>(engine));
    // The log is kept for the whole test, and some tests save several documents. The stamp in the
    // label keeps an earlier document's DocumentIdle entry from ending the wait for this one.
    const std::string label = "doc" + std::to_string(document.uniqueStamp());
    // The watch must start before the job is added, or a quick job could go idle unseen and the
    // wait would run out.
    notifications.watch(static_cast<const Document*>(&document), label);
    document.addJob(engine);
    EXPECT_TRUE(MainLoop::waitUntil([&] { return std::count(log.begin(), log.end(), label + " DocumentIdle") > 0; }));
    return engine;
  }

  static PlistValue parameters(std::initializer_list<std::pair<const char*, std::string>> entries) {
    // Starts as a dictionary, so the result is not nil even without entries. The case without
    // parameters passes a nil value on purpose.
    PlistValue p = PlistValue::Dictionary{};
    for (const auto& [key, value] : entries) p.setObjectForKey(key, value);
    return p;
  }

  std::string folder;
  // Declared before the notification log, which is given its address, so it is made earlier and
  // destroyed later.
  std::vector<std::string> log;
  NotificationLog notifications{&log};
  SaveEngine::FailureReporter previousReporter;
  SaveEngine::SilentParameters previousSilent;
  int failuresReported = 0;
};

TEST_F(SaveEngineTest, ABatchSaveGoesIntoTheChosenFolderUnderTheDocumentsOwnNameAndTakesIt) {
  auto document = readDocument("picture.tif");
  std::filesystem::create_directories(folder + "/out");
  // No file name is given, so the job builds it from the folder, the last part of the document's
  // name and the extension: picture.tif becomes out/picture.ovdoc.
  auto job = save(*document, parameters({{"OutputFileDirectory", folder + "/out"},
                                         {"OutputFileExtension", "ovdoc"},
                                         {"IOTakeName", "1"}}));
  const std::string written = folder + "/out/picture.ovdoc";
  EXPECT_EQ(job->returnCode(), 1);
  ASSERT_TRUE(std::filesystem::exists(written));
  // IOTakeName is "1", so the document now goes by the written path, its stored export settings
  // name that file, and it counts as unedited.
  EXPECT_EQ(document->documentName(), written);
  EXPECT_EQ(document->defaultExportSettings().objectForKey("OutputFileName").asString(), written);
  EXPECT_TRUE(document->isRevertable());
  EXPECT_FALSE(document->isEdited());

  // A new document reads the file, so the pixel below comes from the disk and not from the bitmap
  // that was saved.
  auto back = allocWithDedicatedZone<Document>();
  ASSERT_TRUE(back->setupFromFile(written));
  ASSERT_EQ(back->pureLayerSet().size(), 1u);
  RGBAPixel pixel{};
  // Reads one pixel at column 2, row 1, the last of the 3 by 2 image.
  back->pureLayerSet()[0]->bitmap()->getRGBAPixel(&pixel, 2, 1, 1);
  EXPECT_EQ(pixel.r, 10);
  EXPECT_EQ(pixel.b, 30);
}

TEST_F(SaveEngineTest, ADocumentNamedWithFoldersPutsOnlyItsLastComponentIntoTheChosenFolder) {
  auto document = readDocument("picture.tif");
  // The name is full of folder parts. Appended whole to the chosen folder, its two ".." steps
  // would change where the file goes; only picture.tif may count, giving out/picture.ovdoc.
  document->setDocumentName(folder + "/elsewhere/../../picture.tif");
  std::filesystem::create_directories(folder + "/out");
  auto job = save(*document, parameters({{"OutputFileDirectory", folder + "/out"}, {"OutputFileExtension", "ovdoc"}}));
  EXPECT_EQ(job->returnCode(), 1);
  EXPECT_TRUE(std::filesystem::exists(folder + "/out/picture.ovdoc"));
}

// A save that writes nothing: the job answers 0 and the document keeps its name.
TEST_F(SaveEngineTest, SavesThatCannotBeWrittenFailSilently) {
  struct Case {
    const char* what;
    PlistValue parameters;
    // The last case names its document p.gif. The content is still TIFF and loads, so it is just
    // the extension that no writer claims.
    const char* documentName = "p.tif";
  };
  const Case cases[] = {
      {"no parameters", PlistValue()},
      {"a format no writer claims", parameters({{"OutputFileName", "FOLDER/copy.gif"}})},
      {"a format named that nothing offers", parameters({{"OutputFileName", "FOLDER/copy.tiff"}, {"IOFormatName", "GIF"}})},
      {"an unwritable folder", parameters({{"OutputFileName", "FOLDER/missing/copy.ovdoc"}, {"WithUndo", "1"}})},
      {"a folder below a file", parameters({{"OutputFileName", "FOLDER/p.tif/copy.ovdoc"}})},
      {"a relative name", parameters({{"OutputFileName", "copy.ovdoc"}})},
      {"dynamic settings without stored settings or a claimed extension",
       parameters({{"OutputFileDynamicSettings", "1"}}), "p.gif"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PlistValue p = c.parameters;
    const std::string target = p.objectForKey("OutputFileName").asString();
    // The word FOLDER stands for the test's own folder, and substr(6) drops its six letters:
    // "FOLDER/copy.gif" becomes the folder followed by "/copy.gif". The relative name and the
    // cases without a name pass unchanged.
    if (target.rfind("FOLDER", 0) == 0) p.setObjectForKey("OutputFileName", folder + target.substr(6));
    auto document = readDocument(c.documentName);
    const std::string name = document->documentName();
    auto job = save(*document, p);
    EXPECT_EQ(job->returnCode(), 0);
    EXPECT_EQ(document->documentName(), name);
    EXPECT_FALSE(document->isEdited());  // it was clean before
    // Besides the targets, this looks for a missing folder created on the way and for a file put
    // beside the source under another extension. The relative name is looked for in the working
    // directory below.
    for (const char* written : {"/copy.gif", "/copy.tiff", "/missing", "/p.tiff", "/p.ovdoc"})
      EXPECT_FALSE(std::filesystem::exists(folder + written)) << written;
    EXPECT_FALSE(std::filesystem::exists("copy.ovdoc"));
  }
}

TEST_F(SaveEngineTest, ACopyLeavesTheNameAndTheEditStateAsTheyWere) {
  for (bool edited : {false, true}) {
    SCOPED_TRACE(edited);
    auto document = readDocument("p.tif");
    if (edited) document->touch();
    // The flag becomes part of the name, copy0.ovdoc and then copy1.ovdoc, so a file left by the
    // first pass cannot satisfy the second.
    const std::string copy = folder + "/copy" + std::to_string(edited) + ".ovdoc";
    auto job = save(*document, parameters({{"OutputFileName", copy}, {"IOTakeName", "0"}}));
    EXPECT_EQ(job->returnCode(), 1);
    EXPECT_TRUE(std::filesystem::exists(copy));
    EXPECT_EQ(document->documentName(), folder + "/p.tif");
    EXPECT_EQ(document->isEdited(), edited);
  }
}

TEST_F(SaveEngineTest, DynamicSettingsSaveWithTheDocumentsLastSettings) {
  auto document = readDocument("p.tif");
  const std::string last = folder + "/last.ovdoc";
  document->setDefaultExportSettings(parameters({{"OutputFileName", last}, {"IOTakeName", "1"}}));
  // Both sets of parameters name a file. With the dynamic flag the document's own settings win, so
  // last.ovdoc is written and x.ovdoc must not appear.
  auto job = save(*document, parameters({{"OutputFileDynamicSettings", "1"}, {"OutputFileName", folder + "/x.ovdoc"}}));
  EXPECT_EQ(job->returnCode(), 1);
  EXPECT_TRUE(std::filesystem::exists(last));
  EXPECT_FALSE(std::filesystem::exists(folder + "/x.ovdoc"));
  EXPECT_EQ(document->documentName(), last);
}

}  // namespace
