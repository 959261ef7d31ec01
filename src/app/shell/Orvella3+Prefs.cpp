// Orvella3(Prefs): the global window state (colour panel, scheduler panel,
// inspector panels) kept across launches.
#include <QColorDialog>

#include "app/shell/Orvella3.h"
#include "app/shell/Orvella3Hooks.h"
#include "app/shell/PreferencesDefaults.h"
#include "engine/jobs/Scheduler.h"
#include "kit/HVColor.h"
#include "platform/SharedColorPanel.h"

// The colour is set before its panel can appear, so the panel opens already showing it. The
// scheduler's key is stored negated, so a false answer shows that panel.
void Orvella3::restoreGlobalPreferences() {
  if (auto text = stringForKey("ColorPanelColor1"))
    if (auto color = colorFromKeyString(text)) SharedColorPanel::setColor(*color);
  if (boolForKey("ColorsOpen")) {
    SharedColorPanel::panel().show();
    SharedColorPanel::panel().raise();
  }
  Scheduler& scheduler = Scheduler::sharedInstance();
  if (!boolForKey("SchedulerClosed")) scheduler.showPanel();
  Orvella3Hooks& hooks = Orvella3Hooks::shared();
  if (!boolForKey("NotFirstLaunch")) {
    if (hooks.openInspector) hooks.openInspector();
    scheduler.showPanel();
  } else if (hooks.recreateInspectorState) {
    hooks.recreateInspectorState();
  }
}

// terminate() calls this before the review of unsaved documents, while the panels still stand as
// the user left them; a cancelled quit has therefore stored the state too. NotFirstLaunch becomes
// true only here, so a run that never reaches this point leaves the next one to open the inspector
// and scheduler as a first launch.
void Orvella3::rememberGlobalPreferences() {
  registerBool("ColorsOpen", SharedColorPanel::panel().isVisible());
  registerString("ColorPanelColor1", keyString(SharedColorPanel::color()));
  registerBool("SchedulerClosed", !Scheduler::sharedInstance().isPanelOpen());
  registerBool("NotFirstLaunch", true);
  Orvella3Hooks& hooks = Orvella3Hooks::shared();
  if (hooks.rememberInspectorState) hooks.rememberInspectorState();
}
