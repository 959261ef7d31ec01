// A mapping whose destination points span no area and a formula that does
// not compile are refused (no job, the layer untouched), and the user is
// told why in an alert instead of hearing only a beep. Data an action
// refuses without a reason still only beeps.
#include <gtest/gtest.h>

#include "GeometryTestSupport.h"
#include "app/DocMgrTestSupport.h"
#include "app/io/IOManager.h"
#include "engine/numerics/FormulaVariables.h"
#include "engine/numerics/HVFunctionParser.h"

namespace {

class RefusalAlert : public docmgrtest::DocMgrFixture {
 protected:
  void SetUp() override {
    DocMgrFixture::SetUp();
    previous_ = IOManager::setAlertPresenter(
        [this](const std::string& title, const std::string& message) { alerts.push_back({title, message}); });
  }
  void TearDown() override {
    IOManager::setAlertPresenter(std::move(previous_));
    DocMgrFixture::TearDown();
  }
  std::vector<std::pair<std::string, std::string>> alerts;
  IOManager::AlertPresenter previous_;
};

TEST_F(RefusalAlert, TheUserIsToldWhyAnActionWasRefused) {
  auto three = geotest::dataFor("ThreePointMapping");
  three->setTitle("Warp");
  three->setDouble(50, "PointU1");
  three->setDouble(50, "PointV1");
  three->setDouble(100, "PointU2");
  three->setDouble(100, "PointV2");  // three destinations on one line
  auto four = geotest::dataFor("FourPointMapping");
  four->setTitle("Keystone");
  for (const char* key : {"PointU1", "PointV1", "PointU2", "PointV2", "PointU3", "PointV3"}) four->setDouble(0, key);
  auto formula = geotest::dataFor("DistortFunction");
  formula->setTitle("Swirl");
  formula->setObject(PlistValue(std::string("y")), "Function1");
  formula->setObject(PlistValue(std::string("x *")), "Function2");
  HVFunctionParser parser;
  parser.setVariableNames(FormulaVariables::variableArray());
  parser.setFunctionString("x *");
  ASSERT_TRUE(parser.errorString() && !parser.errorString()->empty());

  const struct {
    std::shared_ptr<ActionData> data;
    std::string message;
  } cases[] = {
      {three, "Warp was not applied. The destination points do not span an area, so no mapping takes them to the "
              "source points."},
      {four, "Keystone was not applied. The destination points do not span an area, so no mapping takes them to "
             "the source points."},
      {formula, "Swirl was not applied. The formula \u201cx *\u201d does not compile: " + *parser.errorString()},
  };
  environment.strings["ActionRefused"] = "Cannot Apply";
  environment.strings["ActionRefusedMsg"] = "%@ was not applied. %@";
  auto document = open("/p/a.tiff");
  for (const auto& c : cases) {
    SCOPED_TRACE(*c.data->module());
    alerts.clear();
    const int beeps = DocMgr::beeps();
    EXPECT_EQ(manager->addEngineData(c.data, document), nullptr);
    manager->processMaskAction(DocMgr::DocumentList{document}, c.data);
    EXPECT_EQ(DocMgr::beeps(), beeps);
    ASSERT_EQ(alerts.size(), 2u) << "applied and applied as a mask";
    for (const auto& [title, message] : alerts) {
      EXPECT_EQ(title, "Cannot Apply");
      EXPECT_EQ(message, c.message);
    }
  }
  EXPECT_TRUE(document->isIdle());
  EXPECT_FALSE(document->canUndo());
  // Refused without a word: a beep.
  alerts.clear();
  auto nothing = std::make_shared<ActionData>();
  nothing->setObject(PlistValue(std::string("NoSuchModule")), "ModuleName");
  const int beeps = DocMgr::beeps();
  EXPECT_EQ(manager->addEngineData(nothing, document), nullptr);
  EXPECT_EQ(DocMgr::beeps(), beeps + 1);
  EXPECT_TRUE(alerts.empty());
}

}  // namespace
