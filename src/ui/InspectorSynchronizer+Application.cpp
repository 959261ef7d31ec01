// The application's main inspector: made when launching has finished, with
// its panes registered in order.
#include "app/Orvella3Hooks.h"
#include "document/Layer.h"
#include "platform/UserDefaults.h"
#include "ui/BrushInspector.h"
#include "ui/InspectorSynchronizer.h"
#include "ui/FillInspector.h"
#include "ui/HistogramInspector.h"
#include "ui/LayerInspector.h"
#include "ui/MarqueeInspector.h"
#include "ui/Navigator.h"
#include "ui/Position.h"
#include "ui/ToolEvents.h"
#include "ui/SelectionInspector.h"
#include "ui/UndoInspector.h"

namespace {

const bool kRegistered = [] {
  Orvella3Hooks& hooks = Orvella3Hooks::shared();
  hooks.createMainInspector = [] {
    if (InspectorSynchronizer::mainInspector()) return;
    auto* inspector = new InspectorSynchronizer;  // lives as long as the application
    inspector->setNibName("SyncInspector.nib");
    inspector->setRootName("OVMainInspector");
    InspectorSynchronizer::setMainInspector(inspector);
    SelectionInspector::sharedInstance().registerWithInspector(inspector);
    LayerInspector::sharedInstance().registerWithInspector(inspector);
    MarqueeInspector::sharedInstance().registerWithInspector(inspector);
    // New selections take the marquee pane's style, shown or not.
    ToolEvents::setMarqueeSettings(
        [](Marquee& marquee) { MarqueeInspector::sharedInstance().modifySelectionAccordingToSettings(marquee); });
    // A double click with the arrow tool brings the object's pane forward:
    // the layer pane for a layer, else the marquee pane.
    ToolEvents::setPaneOpener([](const std::shared_ptr<GroupObject>& object) {
      InspectorSynchronizer* main = InspectorSynchronizer::mainInspector();
      if (!main) return;
      if (std::dynamic_pointer_cast<Layer>(object))
        main->activateInspectorWithOwner(&LayerInspector::sharedInstance());
      else
        main->activateInspectorWithOwner(&MarqueeInspector::sharedInstance());
    });
    BrushInspector::sharedInstance().registerWithInspector(inspector);
    FillInspector::sharedInstance().registerWithInspector(inspector);  // fifth
    HistogramInspector::sharedInstance().registerWithInspector(inspector);
    Navigator::sharedInstance().registerWithInspector(inspector);
    Position::sharedInstance().registerWithInspector(inspector);
    UndoInspector::sharedInstance().registerWithInspector(inspector);  // last
  };
  hooks.openInspector = [] {
    if (auto* inspector = InspectorSynchronizer::mainInspector()) inspector->detachInspector();
  };
  hooks.recreateInspectorState = [] {
    if (auto* inspector = InspectorSynchronizer::mainInspector()) inspector->recreateStateFromName("InspectorSettings");
  };
  hooks.rememberInspectorState = [] {
    if (auto* inspector = InspectorSynchronizer::mainInspector()) inspector->registerStateUnderName("InspectorSettings");
  };
  return true;
}();

}  // namespace
