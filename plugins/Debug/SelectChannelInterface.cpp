#include "SelectChannelInterface.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QRadioButton>
#include <QVBoxLayout>
#include <QWidget>

#include "DebugParameters.h"
#include "engine/EngineData.h"
#include "platform/ClassRegistry.h"

OV_REGISTER_CLASS(SelectChannelInterface, Interface)

void SelectChannelInterface::modifyDataToReflectDefaults(EngineData& data) const {
  Interface::modifyDataToReflectDefaults(data);
  selectchannel::parameters().writeDefaults(data);
}

void SelectChannelInterface::updateToReflectEngineData(const EngineData& data) {
  if (!radio) return;
  if (QAbstractButton* cell = radio->button(data.boolForKey(selectchannel::maximumKey) ? 1 : 0))
    cell->setChecked(true);
}

void SelectChannelInterface::modifyDataToReflectSettings(EngineData& data) {
  if (!radio) return;
  data.setBool(radio->checkedId() == 1, selectchannel::maximumKey);
}

namespace {

QWidget* buildSelectChannelNib(Interface& owner) {
  auto& panel = static_cast<SelectChannelInterface&>(owner);
  auto* window = new QWidget;
  window->setWindowTitle(QStringLiteral("Select Channel"));
  auto* inspector = new QWidget(window);
  auto* column = new QVBoxLayout(inspector);
  panel.radio = new QButtonGroup(inspector);
  const char* titles[] = {"Darkest channel", "Brightest channel"};
  for (int tag = 0; tag < 2; ++tag) {
    auto* cell = new QRadioButton(QString::fromUtf8(titles[tag]), inspector);
    cell->setObjectName(tag ? QStringLiteral("brightest") : QStringLiteral("darkest"));
    panel.radio->addButton(cell, tag);
    column->addWidget(cell);
  }
  auto* layout = new QVBoxLayout(window);
  layout->addWidget(inspector);
  panel.setInspectorView(inspector);
  return window;
}

}  // namespace

OV_REGISTER_NIB("SelectChannel.nib", buildSelectChannelNib)
