// The export-format registry: which provider claims a file name, the
// fallbacks for unknown formats, the built-in and remembered options (also
// across a restart) and the TIFF options view.
#include <QComboBox>
#include <QSpinBox>
#include "engineviews/ViewEvents.h"
#include <QWidget>
#include <gtest/gtest.h>

#include "app/io/DocumentWriter.h"
#include "app/io/OutputManager.h"
#include "app/io/OutputProvider.h"
#include "app/io/SaveParameters.h"
#include "app/io/SimpleTiffOutput.h"
#include "platform/UserDefaults.h"

namespace {

OutputManager& registry() { return OutputManager::sharedInstance(); }

class OutputRegistryTest : public ::testing::Test {
 protected:
  // Remembered options live in static state shared by the process. They are reset on both sides of
  // a test, so that it neither inherits options nor leaves any behind.
  void SetUp() override { OutputProvider::resetDefaults(); }
  void TearDown() override { OutputProvider::resetDefaults(); }
};

TEST_F(OutputRegistryTest, TheProviderOfAFileIsChosenByItsExactExtension) {
  // Lower and upper case are each known but mixed case is not, so "x.Tif" gives -1 here although
  // the opening queue takes such a name. A dot in a folder name or at the start of the file name
  // makes no extension.
  const std::pair<const char*, int> cases[] = {
      {"/a/b.tif", 1}, {"/a/b.TIFF", 1}, {"b.tiff", 1},  {"/a/b.PS", 2},    {"x.eps", 2},  {"x.jfif", 3},
      {"x.JPEG", 3},   {"x.ovdoc", 0},   {"x", -1},      {"/a.b/x", -1},    {"x.gif", -1}, {"x.Tif", -1},
      {"x.OVDOC", -1}, {"", -1},         {".tif", -1}};
  for (const auto& [path, index] : cases) EXPECT_EQ(registry().indexOfBestProviderForFileNamed(path), index) << path;
}

TEST_F(OutputRegistryTest, FormatsAreListedInProviderOrderAndUnknownOnesFallBack) {
  const auto descriptions = registry().outputFormatDescriptions();
  const auto local = registry().localizedOutputFormatDescriptions();
  ASSERT_EQ(descriptions.size(), 4u);
  ASSERT_EQ(local.size(), 4u);
  for (size_t i = 0; i < descriptions.size(); ++i) {
    OutputProvider* provider = registry().providerForDescription(descriptions[i]);
    // Each provider offers one format here, so the place of a description in the list is also the
    // index of its provider.
    EXPECT_EQ(registry().indexOfProvider(provider), int(i));
  }
  EXPECT_EQ(registry().extensionForFormatDescription(descriptions[0]), "ovdoc");
  EXPECT_EQ(registry().extensionForFormatDescription(descriptions[1]), "tiff");
  EXPECT_TRUE(registry().writerForFormatDescription(descriptions[0]));
  EXPECT_TRUE(registry().writerForFormatDescription(descriptions[1]));
  EXPECT_FALSE(registry().writerForFormatDescription(descriptions[1])->isMultithreaded());

  // An index out of range, above or below, falls back to the first provider. An unknown
  // description has no such fallback: it gives null, an empty string or an empty dictionary.
  EXPECT_EQ(registry().providerAtIndex(7), registry().providerAtIndex(0));
  EXPECT_EQ(registry().providerAtIndex(-1), registry().providerAtIndex(0));
  EXPECT_FALSE(registry().providerForDescription("GIF"));
  EXPECT_EQ(registry().extensionForFormatDescription("GIF"), "");
  EXPECT_FALSE(registry().writerForFormatDescription("GIF"));
  EXPECT_FALSE(registry().customViewForFormatDescription("GIF"));
  EXPECT_EQ(registry().currentParametersForFormatDescription("GIF").count(), 0u);
  EXPECT_EQ(registry().defaultParametersForFormatDescription("GIF").count(), 0u);
}

TEST_F(OutputRegistryTest, AFormatStartsWithItsBuiltInOptionsAndThenWithTheLastOnesAlsoAfterARestart) {
  const auto descriptions = registry().outputFormatDescriptions();
  // The outer list follows the order of the format descriptions, so entry i belongs to
  // descriptions[i].
  const std::vector<std::vector<std::pair<std::string, int>>> builtIn = {
      {{"Compression", 0}, {"WithUndo", 0}},
      {{"SaveMode", 0}, {"Compression", 1}, {"JPEGQ", 10}},
      {{"Compression", 0}},
      {{"Compression", 75}}};
  for (size_t i = 0; i < descriptions.size(); ++i)
    for (const auto& [key, value] : builtIn[i])
      EXPECT_EQ(SaveParameters::intValue(registry().defaultParametersForFormatDescription(descriptions[i]), key), value)
          << descriptions[i] << " " << key;

  PlistValue last = PlistValue::Dictionary{};
  last.setObjectForKey("Compression", "3");
  last.setObjectForKey("JPEGQ", "40");
  OutputProvider::setDefaultParameters(last, descriptions[1]);
  OutputProvider::setDefaultParameters(last, "");  // ignored
  EXPECT_EQ(registry().defaultParametersForFormatDescription(descriptions[1]), last);

  // These calls play a restart: terminate stores the options, resetDefaults drops them from memory
  // and launched reads them back. The check in between finds the built-in 10 and not 40, which
  // proves that the later values come from the store.
  OutputProvider::terminate();
  OutputProvider::resetDefaults();
  EXPECT_EQ(SaveParameters::intValue(registry().defaultParametersForFormatDescription(descriptions[1]), "JPEGQ"), 10);
  OutputProvider::launched();
  EXPECT_EQ(registry().defaultParametersForFormatDescription(descriptions[1]), last);

  // A stored value that is no dictionary is ignored.
  UserDefaults::standardUserDefaults().setString("(not, a, dictionary)", "ExportFormatDefaults");
  // The options set before are still in memory and have to go first. The result of 10 then shows
  // that the array was not taken as options.
  OutputProvider::resetDefaults();
  OutputProvider::launched();
  EXPECT_EQ(SaveParameters::intValue(registry().defaultParametersForFormatDescription(descriptions[1]), "JPEGQ"), 10);
}

TEST_F(OutputRegistryTest, TheTiffOptionsEnableTheJpegFactorOnlyForJpegAndRoundTrip) {
  SimpleTiffOutput provider;
  const std::string tiff = provider.outputFormatDescriptions().at(0);
  QWidget* view = provider.customViewForFormatDescription(tiff);
  ASSERT_TRUE(view);
  view->show();
  QComboBox* popup = provider.compression();
  popup->setFocus();
  for (int index = 0; index < 4; ++index) {
    // Each round starts from the first entry and presses Down index times, so index 3 takes three
    // presses. Keys follow the way of a user's choice, for which Qt also emits activated;
    // setCurrentIndex alone does not.
    popup->setCurrentIndex(0);
    for (int k = 0; k < index; ++k) viewevents::key(*popup, Qt::Key_Down);
    EXPECT_EQ(popup->currentIndex(), index);
    EXPECT_EQ(provider.jpegq()->isEnabled(), index == 3) << index;
  }
  PlistValue p = PlistValue::Dictionary{};
  p.setObjectForKey("SaveMode", "1");
  p.setObjectForKey("Compression", "3");
  p.setObjectForKey("JPEGQ", "77");
  provider.setupCustomViewFromParameters(p);
  // Loading the parameters has to enable the field as well, without any key being pressed.
  EXPECT_TRUE(provider.jpegq()->isEnabled());
  PlistValue back = provider.currentParametersForFormatDescription(tiff);
  // The view adds the file extension to what it was given, so the expected dictionary needs it
  // before the two are compared.
  p.setObjectForKey("OutputFileExtension", "tiff");
  EXPECT_EQ(back, p);
  // Controls take no values from an empty dictionary beyond what reads 0.
  provider.setupCustomViewFromParameters(PlistValue::Dictionary{});
  // A missing Compression reads as 0, which is not the JPEG entry at index 3, so the field is
  // disabled again.
  EXPECT_FALSE(provider.jpegq()->isEnabled());
}

}  // namespace
