// Not a check: shows every Correction panel side by side and keeps them up,
// for looking at them on a virtual display. Run with
// --gtest_also_run_disabled_tests; ORVELLA_SHOT_MS sets how long.
#include "engine/core/ActionData.h"
#include "engine/modules/HVSplineView.h"
#include "engine/numerics/HVConstantSpline.h"
#include "platform/ClassRegistry.h"
#include "platform/PropertyList.h"
#include "support/ModuleTestSupport.h"
#include "support/PanelShot.h"

#include <gtest/gtest.h>

#include <array>

TEST(CorrectionPanelShot, DISABLED_ShowPanels) {
  testsupport::sharedManagerWithBuiltModules();
  std::vector<std::shared_ptr<Interface>> panels;
  for (const char* root : {"Brightness", "ColorEnlarger", "Histogram", "Equalization", "HueShift", "Saturation", "Tone",
                           "CorrectionCurve", "CorrectionCurveAlpha", "CorrectionCurveRGB", "CorrectionCurveCMYK"}) {
    auto data = ActionData::engineDataForRootName(root);
    if (std::string(root) == "CorrectionCurve") {
      auto spline = ClassRegistry::shared().create<HVConstantSpline>("HVGammaApproximation");
      spline->initDimension(2);
      for (const auto& s : {std::array<double, 2>{0, 0}, {0.4, 0.6}, {1, 1}}) spline->addSample(s.data());
      data->setObject(spline->parameterDictionary(), "Curve");
    }
    auto panel = data->interface();
    ASSERT_TRUE(panel && panel->inspectorView()) << root;
    panels.push_back(panel);
  }
  testsupport::showSideBySide(panels);
  // One curve with a selected point, so that its coordinates show.
  if (auto* view = panels[7]->inspectorView()->findChild<HVSplineView*>()) {
    view->selectPoint(1);
    view->splineChanged();
  }
  testsupport::keepShowing();
}
