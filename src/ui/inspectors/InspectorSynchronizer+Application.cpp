// The application's main inspector: made when launching has finished, with
// its panes registered in order: objects, layer, marquee, histogram, fill,
// navigator, position, brush, undo (the order of the pop-up and of the
// Command-digit keys).
#include "app/shell/Orvella3Hooks.h"
#include "document/layers/Layer.h"
#include "platform/PropertyList.h"
#include "platform/UserDefaults.h"
#include "ui/inspectors/BrushInspector.h"
#include "ui/inspectors/InspectorSynchronizer.h"
#include "ui/inspectors/FillInspector.h"
#include "ui/inspectors/HistogramInspector.h"
#include "ui/inspectors/LayerInspector.h"
#include "ui/inspectors/MarqueeInspector.h"
#include "ui/inspectors/Navigator.h"
#include "ui/inspectors/Position.h"
#include "ui/tools/ToolEvents.h"
#include "ui/inspectors/SelectionInspector.h"
#include "ui/inspectors/UndoInspector.h"

#include <cstdlib>
#include <iterator>
#include <optional>
#include <string>

namespace {

const char* const kSettingsKey = "InspectorSettings";

// Earlier builds registered the panes as objects, layer, marquee, brush,
// fill, histogram, navigator, position, undo and stored their panels'
// indices in that order without a mark; the settings stored since carry
// this mark beside them.
const char* const kOrderKey = "InspectorSettingsOrder";
constexpr int kPaneOrder = 2;
constexpr int kIndexForEarlierIndex[] = {0, 1, 2, 7, 4, 3, 5, 6, 8};

// Unmarked stored settings are rewritten once in today's indices.
void translateEarlierInspectorSettings() {
  UserDefaults& defaults = UserDefaults::standardUserDefaults();
  if (defaults.integerForKey(kOrderKey) == kPaneOrder) return;
  if (const std::optional<std::string> text = defaults.stringForKey(kSettingsKey)) {
    PlistValue::Array tags;
    const std::optional<PlistValue> value = PropertyList::fromText(*text);
    if (value && value->isArray())
      for (const PlistValue& item : value->asArray()) {
        const int index = std::atoi(item.asString().c_str());
        const bool known = index >= 0 && index < int(std::size(kIndexForEarlierIndex));
        tags.emplace_back(std::to_string(known ? kIndexForEarlierIndex[index] : index));
      }
    defaults.setString(PropertyList::toText(PlistValue(tags)), kSettingsKey);
  }
  defaults.setInteger(kPaneOrder, kOrderKey);
  defaults.synchronize();
}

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
    HistogramInspector::sharedInstance().registerWithInspector(inspector);
    FillInspector::sharedInstance().registerWithInspector(inspector);
    Navigator::sharedInstance().registerWithInspector(inspector);
    Position::sharedInstance().registerWithInspector(inspector);
    BrushInspector::sharedInstance().registerWithInspector(inspector);
    UndoInspector::sharedInstance().registerWithInspector(inspector);  // last
  };
  // Ctrl+1 ... Ctrl+9 while no panel is open: the pane of that place.
  hooks.inspectorPaneCount = [] {
    const InspectorSynchronizer* inspector = InspectorSynchronizer::mainInspector();
    return inspector ? inspector->numberOfPanes() : 0;
  };
  hooks.inspectorIsDetached = [] {
    const InspectorSynchronizer* inspector = InspectorSynchronizer::mainInspector();
    return inspector && inspector->isDetached();
  };
  hooks.activateInspectorWithIndex = [](int index) {
    if (auto* inspector = InspectorSynchronizer::mainInspector()) inspector->activateInspectorWithIndex(index);
  };
  hooks.openInspector = [] {
    if (auto* inspector = InspectorSynchronizer::mainInspector()) inspector->detachInspector();
  };
  hooks.recreateInspectorState = [] {
    if (auto* inspector = InspectorSynchronizer::mainInspector()) {
      translateEarlierInspectorSettings();
      inspector->recreateStateFromName(kSettingsKey);
    }
  };
  hooks.rememberInspectorState = [] {
    if (auto* inspector = InspectorSynchronizer::mainInspector()) {
      UserDefaults::standardUserDefaults().setInteger(kPaneOrder, kOrderKey);
      inspector->registerStateUnderName(kSettingsKey);
    }
  };
  return true;
}();

}  // namespace
