#include "PremultiplyInterface.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QRadioButton>
#include <QVBoxLayout>
#include <QWidget>

#include "DebugParameters.h"
#include "engine/EngineData.h"
#include "platform/ClassRegistry.h"

OV_REGISTER_CLASS(PremultiplyInterface, Interface)

// The engine is named already in new data, so that entries made from the
// defaults run.
void PremultiplyInterface::modifyDataToReflectDefaults(EngineData& data) const {
  Interface::modifyDataToReflectDefaults(data);
  data.setObject(PlistValue(premultiply::engineName), engineKey);
  premultiply::parameters().writeDefaults(data);
}

void PremultiplyInterface::updateToReflectEngineData(const EngineData& data) {
  if (!premultiply) return;
  if (QAbstractButton* cell = premultiply->button(data.boolForKey(premultiply::premultiplyKey) ? 0 : 1))
    cell->setChecked(true);
}

void PremultiplyInterface::modifyDataToReflectSettings(EngineData& data) {
  data.setObject(PlistValue(premultiply::engineName), engineKey);
  if (premultiply) data.setBool(premultiply->checkedId() == 0, premultiply::premultiplyKey);
}

namespace {

QWidget* buildPremultiplyNib(Interface& owner) {
  auto& panel = static_cast<PremultiplyInterface&>(owner);
  auto* window = new QWidget;
  window->setWindowTitle(QStringLiteral("Premultiply"));
  auto* inspector = new QWidget(window);
  auto* column = new QVBoxLayout(inspector);
  panel.premultiply = new QButtonGroup(inspector);
  const char* titles[] = {"Multiply by alpha", "Divide by alpha"};
  for (int tag = 0; tag < 2; ++tag) {
    auto* cell = new QRadioButton(QString::fromUtf8(titles[tag]), inspector);
    cell->setObjectName(tag ? QStringLiteral("divide") : QStringLiteral("multiply"));
    panel.premultiply->addButton(cell, tag);
    column->addWidget(cell);
  }
  auto* layout = new QVBoxLayout(window);
  layout->addWidget(inspector);
  panel.setInspectorView(inspector);
  return window;
}

}  // namespace

OV_REGISTER_NIB("Premultiply.nib", buildPremultiplyNib)
