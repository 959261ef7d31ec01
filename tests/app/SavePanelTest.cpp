// The save panels: where they start (folder, format, options), what they
// answer, the options they remember, the silent parameters of Save, and
// the layout of the accessory with its format pop-up and options view.
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

#include <cstdlib>

#include "app/WriterFixtures.h"
#include "app/io/IOManager.h"
#include "app/io/OVOutput.h"
#include "app/io/OptionsHost.h"
#include "app/io/OutputManager.h"
#include "app/io/OutputProvider.h"
#include "app/io/SimpleTiffOutput.h"
#include "engineviews/ViewEvents.h"
#include "support/TestSupport.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QSpinBox>

using namespace writertest;

namespace {

std::string description(int index) { return OutputManager::sharedInstance().outputFormatDescriptions().at(size_t(index)); }

SimpleTiffOutput& tiffProvider() {
  return *static_cast<SimpleTiffOutput*>(OutputManager::sharedInstance().providerAtIndex(1));
}

class SavePanelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    OutputProvider::resetDefaults();
    IOManager::setSavePanelRunner([this](QFileDialog& panel) {
      seen.push_back(Seen{panel.windowTitle().toStdString(), panel.directory().absolutePath().toStdString(),
                          io.outFormat()->currentIndex(), proposedName(panel)});
      if (during) during(panel);
      if (answer.empty()) return false;
      panel.selectFile(QString::fromStdString(answer));
      return true;
    });
  }
  void TearDown() override { IOManager::setSavePanelRunner(nullptr); }

  static std::string proposedName(QFileDialog& panel) {
    auto* field = panel.findChild<QLineEdit*>("fileNameEdit");
    return field ? field->text().toStdString() : "";
  }

  struct Seen {
    std::string title, folder;
    int format;
    std::string name;
  };
  IOManager& io = IOManager::sharedInstance();
  std::string folder = testsupport::makeTempDir("savepanel");
  std::string answer;
  std::function<void(QFileDialog&)> during;
  std::vector<Seen> seen;
};

TEST_F(SavePanelTest, SaveAsOfAnUntitledDocumentStartsWhereSaveToWasWithTheNativeFormat) {
  auto document = documentOf({layerOf(rgbBitmap(4, 4), "a")});
  document->setDocumentName("Untitled - 3");
  answer = folder + "/fresh";
  const PlistValue info = io.outputInfoForDocument(*document, true);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].title, "Save As");
  EXPECT_EQ(seen[0].format, 0);
  EXPECT_EQ(seen[0].name, "Untitled - 3");
  EXPECT_EQ(seen[0].folder, IOManager::saveToDirectory());
  ASSERT_TRUE(info.isDictionary());
  EXPECT_EQ(info.objectForKey("OutputFileName").asString(), folder + "/fresh.ovdoc");
  EXPECT_EQ(info.objectForKey("IOTakeName").asString(), "1");
  EXPECT_EQ(info.objectForKey("IOFormatName").asString(), description(0));
  EXPECT_EQ(info.objectForKey("OutputFileExtension").asString(), "ovdoc");
  EXPECT_FALSE(info.objectForKey("IODoBackup").isNil());
  EXPECT_FALSE(info.objectForKey("WithUndo").isNil());
}

TEST_F(SavePanelTest, SaveAsOfAReadFileStartsInItsFolderWithItsFormat) {
  auto document = documentOf({layerOf(rgbBitmap(4, 4), "a")});
  document->setDocumentName(folder + "/picture.tif");
  answer = folder + "/picture.tiff";
  const PlistValue info = io.outputInfoForDocument(*document, true);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].folder, QDir(QString::fromStdString(folder)).absolutePath().toStdString());
  EXPECT_EQ(seen[0].format, 1);
  EXPECT_EQ(seen[0].name, "picture");
  EXPECT_EQ(info.objectForKey("IOFormatName").asString(), description(1));
  EXPECT_EQ(info.objectForKey("Compression").asString(), "1");
  EXPECT_EQ(info.objectForKey("OutputFileName").asString(), folder + "/picture.tiff");
}

TEST_F(SavePanelTest, ATypedExtensionOfTheChosenFormatStaysAndAnyOtherGetsTheFormatsOwn) {
  auto document = documentOf({layerOf(rgbBitmap(4, 4), "a")});
  document->setDocumentName("Untitled - 4");
  const struct {
    int format;  // 0 native, 1 TIFF, 2 EPS, 3 JFIF
    const char *typed, *saved;
  } cases[] = {{1, "s.tif", "s.tif"},       {1, "s.tiff", "s.tiff"},     {1, "s.TIF", "s.TIF"},
               {1, "s.jpg", "s.jpg.tiff"},  {1, "s", "s.tiff"},          {3, "s.jpg", "s.jpg"},
               {3, "s.jpeg", "s.jpeg"},     {3, "s.jfif", "s.jfif"},     {3, "s.tif", "s.tif.jpg"},
               {2, "s.eps", "s.eps"},       {2, "s.ps", "s.ps"},         {2, "s.jpg", "s.jpg.eps"},
               {0, "s.ovdoc", "s.ovdoc"},   {0, "s.tiff", "s.tiff.ovdoc"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    answer = folder + "/" + c.typed;
    during = [this, &c](QFileDialog&) {
      io.outFormat()->setCurrentIndex(c.format);
      io.outputFormatChanged(c.format);
    };
    const PlistValue info = io.outputInfoForDocument(*document, true);
    EXPECT_EQ(info.objectForKey("OutputFileName").asString(), folder + "/" + c.saved);
    EXPECT_EQ(info.objectForKey("IOFormatName").asString(), description(c.format));
  }
}

TEST_F(SavePanelTest, ACancelledPanelAnswersNothing) {
  auto document = documentOf({layerOf(rgbBitmap(4, 4), "a")});
  document->setDocumentName(folder + "/p.tif");
  EXPECT_TRUE(io.outputInfoForDocument(*document, true).isNil());
  EXPECT_TRUE(io.outputInfoForDocument(*document, false).isNil());
}

TEST_F(SavePanelTest, ASecondSaveToStartsWithTheFolderFormatAndOptionsOfTheFirst) {
  auto document = documentOf({layerOf(rgbBitmap(4, 4), "a")});
  document->setDocumentName(folder + "/p.ovdoc");
  const std::string other = testsupport::makeTempDir("saveto");
  answer = other + "/copy";
  during = [this](QFileDialog&) {
    io.outFormat()->setCurrentIndex(1);
    io.outputFormatChanged(1);
    tiffProvider().compression()->setCurrentIndex(2);
  };
  const PlistValue first = io.outputInfoForDocument(*document, false);
  EXPECT_EQ(first.objectForKey("OutputFileName").asString(), other + "/copy.tiff");
  EXPECT_EQ(first.objectForKey("IOTakeName").asString(), "0");
  EXPECT_EQ(first.objectForKey("Compression").asString(), "2");
  during = nullptr;
  answer = other + "/again.tiff";
  const PlistValue second = io.outputInfoForDocument(*document, false);
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[1].title, "Save To");
  EXPECT_EQ(seen[1].folder, QDir(QString::fromStdString(other)).absolutePath().toStdString());
  EXPECT_EQ(seen[1].format, 1);
  EXPECT_EQ(second.objectForKey("Compression").asString(), "2");
  EXPECT_EQ(IOManager::lastSaveToInfo(), second);
}

TEST_F(SavePanelTest, OptionsOfAFormatLeftOrCancelledComeBack) {
  auto document = documentOf({layerOf(rgbBitmap(4, 4), "a")});
  document->setDocumentName(folder + "/p.tif");
  during = [this](QFileDialog&) {
    tiffProvider().compression()->setCurrentIndex(3);
    tiffProvider().jpegq()->setValue(33);
    // Away to the native format and back: the TIFF options are as they were.
    io.outFormat()->setCurrentIndex(0);
    io.outputFormatChanged(0);
    io.outFormat()->setCurrentIndex(1);
    io.outputFormatChanged(1);
    EXPECT_EQ(tiffProvider().compression()->currentIndex(), 3);
    EXPECT_EQ(tiffProvider().jpegq()->value(), 33);
  };
  EXPECT_TRUE(io.outputInfoForDocument(*document, true).isNil());  // cancelled
  // The next panel remembers what the last one showed.
  during = nullptr;
  auto fresh = documentOf({layerOf(rgbBitmap(4, 4), "a")});
  fresh->setDocumentName(folder + "/q.tif");
  answer = folder + "/q.tiff";
  const PlistValue info = io.outputInfoForDocument(*fresh, true);
  EXPECT_EQ(info.objectForKey("Compression").asString(), "3");
  EXPECT_EQ(info.objectForKey("JPEGQ").asString(), "33");
}

TEST_F(SavePanelTest, SilentParametersComeFromTheLastSaveOrTheDocumentsName) {
  auto document = documentOf({layerOf(rgbBitmap(4, 4), "a")});
  struct Case {
    const char* name;
    const char* file;  // nullptr: no silent parameters
    int format;
  };
  const Case cases[] = {{"/a/b.jpeg", "/a/b.jpg", 3}, {"/a/b.tif", "/a/b.tiff", 1}, {"/a/b.ovdoc", "/a/b.ovdoc", 0},
                        {"/a/b.gif", nullptr, 0},     {"Untitled - 1", nullptr, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    document->setDocumentName(c.name);
    const PlistValue info = io.silentOutputInfoForDocument(*document);
    if (!c.file) {
      EXPECT_TRUE(info.isNil());
      continue;
    }
    EXPECT_EQ(info.objectForKey("OutputFileName").asString(), c.file);
    EXPECT_EQ(info.objectForKey("IOFormatName").asString(), description(c.format));
    EXPECT_EQ(info.objectForKey("IOTakeName").asString(), "1");
  }
  PlistValue stored = PlistValue::Dictionary{};
  stored.setObjectForKey("IOFormatName", description(1));
  stored.setObjectForKey("Compression", "2");
  document->setDefaultExportSettings(stored);
  document->setDocumentName("/a/b.ovdoc");
  const PlistValue info = io.silentOutputInfoForDocument(*document);
  EXPECT_EQ(info.objectForKey("Compression").asString(), "2");
  EXPECT_EQ(info.objectForKey("OutputFileName").asString(), "/a/b.tiff");
}

TEST_F(SavePanelTest, OnePopUpChoosesTheFormatAboveTheOptionsOfTheChosenFormat) {
  auto document = documentOf({layerOf(rgbBitmap(4, 4), "a")});
  document->setDocumentName(folder + "/p.tif");
  during = [this](QFileDialog& panel) {
    panel.resize(panel.sizeHint().expandedTo(QSize(700, 500)));
    panel.show();
    QApplication::processEvents();
    QWidget* box = io.outFormatBox();
    ASSERT_TRUE(box->isVisible());
    EXPECT_EQ(box->window(), &panel);
    OptionsHost* host = io.optionsHost();
    ASSERT_TRUE(host);
    EXPECT_EQ(host->inspector(), tiffProvider().customViewForFormatDescription(description(1)));
    // One control in the whole panel names formats: the format pop-up, one
    // item per format in the registry's order, each with its extension.
    const auto formats = OutputManager::sharedInstance().localizedOutputFormatDescriptions();
    int naming = 0;
    for (QComboBox* combo : panel.findChildren<QComboBox*>()) {
      if (!combo->isVisible()) continue;
      bool any = false;
      for (int i = 0; i < combo->count(); ++i)
        for (const std::string& format : formats) any |= combo->itemText(i).startsWith(QString::fromStdString(format));
      naming += any;
    }
    EXPECT_EQ(naming, 1);
    ASSERT_EQ(io.outFormat()->count(), int(formats.size()));
    for (int i = 0; i < io.outFormat()->count(); ++i)
      EXPECT_TRUE(io.outFormat()->itemText(i).startsWith(QString::fromStdString(formats[size_t(i)])));
    ASSERT_TRUE(io.outFormat()->isVisible());
    EXPECT_EQ(io.outFormat()->currentIndex(), 1);
    EXPECT_TRUE(io.outFormat()->itemText(1).contains("(*.tiff)")) << io.outFormat()->itemText(1).toStdString();
    // Inside the dialog, the pop-up above the options, nothing squeezed.
    const QRect inPanel(box->mapTo(&panel, QPoint(0, 0)), box->size());
    EXPECT_TRUE(panel.rect().contains(inPanel));
    const QRect popup(io.outFormat()->mapTo(&panel, QPoint(0, 0)), io.outFormat()->size());
    const QRect options(host->mapTo(&panel, QPoint(0, 0)), host->size());
    EXPECT_LE(popup.bottom(), options.top());
    EXPECT_GE(options.height(), host->inspector()->minimumSizeHint().height());
    EXPECT_GE(popup.width(), io.outFormat()->minimumSizeHint().width());
    // Choosing the native format with the keyboard swaps the options view
    // and the extension.
    io.outFormat()->setFocus();
    viewevents::key(*io.outFormat(), Qt::Key_Up);
    EXPECT_EQ(io.outFormat()->currentIndex(), 0);
    QApplication::processEvents();
    EXPECT_EQ(host->inspector(), OutputManager::sharedInstance().customViewForFormatDescription(description(0)));
    EXPECT_EQ(panel.defaultSuffix(), "ovdoc");
    EXPECT_EQ(panel.selectedNameFilter(), io.outFormat()->itemText(0));
    panel.hide();
  };
  io.outputInfoForDocument(*document, true);
  ASSERT_EQ(seen.size(), 1u);
}

// Not a check: the Save As panel of a TIFF document stays up to be looked
// at on a virtual display. Run with --gtest_also_run_disabled_tests.
TEST(SavePanelShot, DISABLED_ShowSavePanel) {
  auto document = documentOf({layerOf(rgbBitmap(4, 4), "a")});
  document->setDocumentName(QDir::homePath().toStdString() + "/picture.tif");
  IOManager::setSavePanelRunner([](QFileDialog& panel) {
    panel.show();
    QTest::qWait(std::getenv("ORVELLA_SHOT_MS") ? std::atoi(std::getenv("ORVELLA_SHOT_MS")) : 8000);
    return false;
  });
  IOManager::sharedInstance().outputInfoForDocument(*document, true);
  IOManager::setSavePanelRunner(nullptr);
}

}  // namespace
