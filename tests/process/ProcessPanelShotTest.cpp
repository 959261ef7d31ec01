// Not a check: the compound action's panel in an action inspector with a
// small graph built by drops and control-drags, kept up for looking at it
// on a virtual display. Run with --gtest_also_run_disabled_tests;
// ORVELLA_SHOT_MS sets how long, ORVELLA_SHOT_GRAPH names a file that gets
// the graph's parameters.
#include "ProcessEditorSupport.h"
#include "actionmanager/ActionEntry.h"
#include "actionmanager/ActionInspector.h"
#include "actionmanager/InspectorPanel.h"
#include "support/PanelShot.h"

#include <cstdlib>

TEST(ProcessPanelShot, DISABLED_ShowPanel) {
  testsupport::sharedManagerWithBuiltModules();
  auto entry = std::make_shared<ActionEntry>();
  auto data = ActionData::engineDataForRootName(process::rootName);
  data->setTitle("Soft edges");
  entry->ObjMgrEntry::setName("Soft edges");
  entry->setData(data);
  EngineInspector* inspector = ActionInspector::inspectEngine(entry);
  ASSERT_TRUE(inspector);
  editortest::Editor e(inspector->panel()->findChild<QWidget*>("mixerView"));
  ASSERT_TRUE(e.view);
  ASSERT_TRUE(e.dropStep(editortest::step("GaussianBlur", "Gaussian Blur"), 1, 4));
  ASSERT_TRUE(e.dropStep(editortest::step("Brightness", "Brightness"), 1, 2));
  ASSERT_TRUE(e.dropStep(editortest::step("Sobel", "Sobel edges"), 3, 3));
  ASSERT_TRUE(e.dropStep(editortest::step("Median", "Median"), 3, 0));
  ASSERT_TRUE(e.dropStep(editortest::step("BoxBlur", "A box blur with a long title"), 0, 0));
  e.connect(e.source(), e.upper(1, 4));
  e.connect(e.cell(1, 4), e.upper(1, 2));
  e.connect(e.source(), e.lower(1, 2));
  e.connect(e.cell(1, 4), e.upper(3, 3));
  e.connect(e.cell(1, 2), e.upper(3, 0));
  e.connect(e.cell(3, 3), e.lower(3, 0));
  e.connect(e.cell(0, 0), e.lower(1, 4));  // from below: ignored, dashed
  e.connect(e.cell(3, 0), e.result());
  inspector->panel()->move(40, 40);
  if (const char* out = std::getenv("ORVELLA_SHOT_GRAPH")) {
    ASSERT_TRUE(inspector->dataReflectingCurrentSettings()->writeEngineDataToFile(out));
  }
  testsupport::keepShowing();
  inspector->abort();
}
