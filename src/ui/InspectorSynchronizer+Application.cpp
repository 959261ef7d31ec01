// The application's main inspector: made when launching has finished, with
// its panes registered in order.
#include "app/Orvella3Hooks.h"
#include "platform/UserDefaults.h"
#include "ui/BrushInspector.h"
#include "ui/InspectorSynchronizer.h"
#include "ui/SelectionInspector.h"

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
    BrushInspector::sharedInstance().registerWithInspector(inspector);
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
