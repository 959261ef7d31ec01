// Root names of every kind; Blur has an icon and a nib, Whet a preview
// image and defaults of its own, Rescale is a modifier, Hook an extension,
// Ghost an action without panel class.
#include "engine/core/ActionData.h"
#include "engine/core/Engine.h"
#include "engine/modules/BundleMain.h"
#include "engine/modules/Interface.h"
#include "platform/ClassRegistry.h"

#include <QLineEdit>
#include <QVBoxLayout>
#include <QWidget>

class PanelModule : public BundleMain {
 public:
  std::vector<std::string> bundleClassRootNames() const override {
    return {"Blur", "Whet.A", "Rescale.M", "Hook.X", "Emboss.A", "Ghost"};
  }
};
OV_REGISTER_CLASS(PanelModule, BundleMain)

class BlurInterface : public Interface {
 public:
  void modifyDataToReflectDefaults(EngineData& data) const override {
    Interface::modifyDataToReflectDefaults(data);
    data.setInt(3, "Radius");
  }
  void updateToReflectEngineData(const EngineData& data) override {
    if (radiusField) radiusField->setText(QString::number(data.intForKey("Radius")));
  }
  void modifyDataToReflectSettings(EngineData& data) override {
    if (radiusField) data.setInt(radiusField->text().toInt(), "Radius");
  }
  QLineEdit* radiusField = nullptr;
};
OV_REGISTER_CLASS(BlurInterface, Interface)

QWidget* buildBlurNib(Interface& owner) {
  auto& panel = static_cast<BlurInterface&>(owner);
  auto* window = new QWidget;
  auto* layout = new QVBoxLayout(window);
  auto* inspector = new QWidget(window);
  panel.radiusField = new QLineEdit(inspector);
  auto* detail = new QWidget(window);
  layout->addWidget(inspector);
  layout->addWidget(detail);
  panel.setInspectorView(inspector);
  panel.setDetailView(detail);
  panel.setInitialFirstResponder(panel.radiusField);
  return window;
}
OV_REGISTER_NIB("Blur.nib", buildBlurNib)

// Its own compositing and intensity must survive the shared action defaults.
class WhetInterface : public Interface {
 public:
  void modifyDataToReflectDefaults(EngineData& data) const override {
    Interface::modifyDataToReflectDefaults(data);
    data.setObject(PlistValue("Add"), compositingKey);
    data.setDouble(0.5, intensityKey);
  }
};
OV_REGISTER_CLASS(WhetInterface, Interface)

class RescaleInterface : public Interface {
 public:
  int interfaceType() const override { return 1; }
};
OV_REGISTER_CLASS(RescaleInterface, Interface)

class EmbossInterface : public Interface {};
OV_REGISTER_CLASS(EmbossInterface, Interface)

// An engine the module brings: parameter files from outside may name it.
class RescaleEngine : public Engine {};
OV_REGISTER_CLASS(RescaleEngine, Engine)
