// The embeddable format chooser: its own options, what it writes into an
// operation's data and how it comes back from it.
#include <QComboBox>
#include <gtest/gtest.h>

#include "app/io/OptionsHost.h"
#include "app/io/OutputController.h"
#include "app/io/OutputManager.h"
#include "app/io/SimpleTiffOutput.h"
#include "engine/core/EngineData.h"
#include "engineviews/ViewEvents.h"

namespace {

TEST(OutputControllerTest, TheChosenFormatAndOptionsGoIntoTheDataAndComeBack) {
  OutputController chooser;
  EXPECT_EQ(chooser.saveType()->count(), 4);
  EXPECT_EQ(chooser.saveType()->currentIndex(), 0);
  const auto descriptions = OutputManager::sharedInstance().outputFormatDescriptions();
  EXPECT_EQ(chooser.outputInfo().objectForKey("IOFormatName").asString(), descriptions[0]);
  // Its options views are its own, not the save panel's.
  QWidget* own = chooser.inspector()->inspector();
  ASSERT_TRUE(own);
  EXPECT_NE(own, OutputManager::sharedInstance().customViewForFormatDescription(descriptions[0]));

  chooser.saveType()->setFocus();
  viewevents::key(*chooser.saveType(), Qt::Key_Down);
  chooser.modeChanged();
  EXPECT_EQ(chooser.saveType()->currentIndex(), 1);
  auto* tiff = static_cast<SimpleTiffOutput*>(chooser.providerForDescription(descriptions[1]));
  ASSERT_TRUE(tiff);
  EXPECT_EQ(chooser.inspector()->inspector(), tiff->customViewForFormatDescription(descriptions[1]));
  tiff->compression()->setCurrentIndex(2);

  EngineData data;
  chooser.modifyDataToReflectSettings(data);
  EXPECT_EQ(data.objectForKey("EngineName").asString(), "DocFormatEngine");
  EXPECT_EQ(data.objectForKey("Parameters").objectForKey("IOFormatName").asString(), descriptions[1]);
  EXPECT_EQ(data.objectForKey("Parameters").objectForKey("Compression").asString(), "2");

  OutputController other;
  other.updateToReflectEngineData(&data);
  EXPECT_EQ(other.saveType()->currentIndex(), 1);
  EXPECT_EQ(other.outputInfo(), data.objectForKey("Parameters"));
  // No data, or a format nobody offers: the first format.
  other.updateToReflectEngineData(nullptr);
  EXPECT_EQ(other.saveType()->currentIndex(), 0);
  PlistValue unknown = PlistValue::Dictionary{};
  unknown.setObjectForKey("IOFormatName", "GIF");
  data.setObject(unknown, "Parameters");
  other.updateToReflectEngineData(&data);
  EXPECT_EQ(other.saveType()->currentIndex(), 0);
}

}  // namespace
