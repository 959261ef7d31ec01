// IOManager's "SystemPrefs" pane: the general file settings.
#include <QCheckBox>
#include <QVBoxLayout>
#include <QWidget>

#include "app/io/IOManager.h"
#include "app/shell/Orvella3.h"
#include "document/layers/LayerEnvironment.h"
#include "kit/HVDefaults.h"
#include "raster/OBitmap.h"
#include "ui/window/DocView.h"

namespace {

// A switch as the defaults helpers read and set controls.
struct Switch {
  // Not owned; copies of a Switch act on the same check box, so a temporary will do for reading.
  QCheckBox* button;
  void setState(int state) { button->setChecked(state != 0); }
  int intValue() const { return button->isChecked() ? 1 : 0; }
};

QString text(const std::string& key) { return QString::fromStdString(LayerEnvironment::current().localizedString(key)); }

}  // namespace

// Needs the pane's check boxes, which the constructor makes. The defaults go into the boxes first
// and are then applied from them; the other way round, the boxes' initial unchecked state would be
// applied instead.
void IOManager::registerWithInspector(PreferencesPanel& panel) {
  revertSettingsInInspector();
  setSettingsFromInspector();
  panel.addInspector(box_, "SystemPrefs", this);  // the panel shows the key's text
}

void IOManager::makePreferencesPane() {
  box_ = new QWidget;
  box_->setObjectName("SystemPrefs");
  auto* layout = new QVBoxLayout(box_);
  expert_ = new QCheckBox(text("PrefsExpertMode"), box_);
  ovdocCompressed_ = new QCheckBox(text("PrefsCompressed"), box_);
  autozoom_ = new QCheckBox(text("PrefsAutozoom"), box_);
  preempts_ = new QCheckBox(text("PrefsPreempts"), box_);
  backup_ = new QCheckBox(text("PrefsBackup"), box_);
  for (QCheckBox* s : {expert_, ovdocCompressed_, autozoom_, preempts_, backup_}) layout->addWidget(s);
  layout->addStretch(1);
}

void IOManager::revertSettingsInInspector() {
  Switch compressed{ovdocCompressed_}, zoom{autozoom_}, preempt{preempts_}, keep{backup_}, expert{expert_};
  HVInitBoolIn("ovCompressed", compressed);
  HVInitBoolIn("autozoom", zoom);
  HVInitBoolIn("preempts", preempt);
  HVInitBoolIn("doesBackup", keep);
  HVInitBoolIn("expertMode", expert);
}

// Puts the boxes' values into force: static settings of OBitmap and DocView, the application's
// expert mode and this object's own flags.
void IOManager::setSettingsFromInspector() {
  OBitmap::setUsesCompressionForArchiving(HVRegisterBoolFrom("ovCompressed", Switch{ovdocCompressed_}) != 0);
  DocView::setDoesAutozoom(HVRegisterBoolFrom("autozoom", Switch{autozoom_}) != 0);
  const bool expert = HVRegisterBoolFrom("expertMode", Switch{expert_}) != 0;
  // Without an application object the expert mode is still read from its box but goes no further.
  if (Orvella3* application = Orvella3::application()) application->setExpertMode(expert);
  doesPreempt_ = HVRegisterBoolFrom("preempts", Switch{preempts_}) != 0;
  doesBackup_ = HVRegisterBoolFrom("doesBackup", Switch{backup_}) != 0;
}

// Save parameters take their backup flag from here; it is read from the defaults at each call, not
// from doesBackup_.
bool IOManager::backupFileRequested() const { return HVBoolForKey("doesBackup"); }
