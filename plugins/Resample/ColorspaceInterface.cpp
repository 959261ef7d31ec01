/*
 * Builds the panel and carries its three choices to and from the engine data. The button ids are
 * the stored values, so the same integers pass from radio button to data to engine without a table
 * between them. Defaults come from the active layer, while the other two transfers need the button
 * groups that the nib function creates.
 */
#include "ColorspaceInterface.h"

#include "ResampleParameters.h"
#include "document/layers/Layer.h"
#include "engine/core/EngineData.h"
#include "engine/core/LayerModifierEngine.h"
#include "platform/ClassRegistry.h"
#include "raster/OBitmap.h"

#include <QAbstractButton>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QRadioButton>
#include <QVBoxLayout>

OV_REGISTER_CLASS(ColorspaceInterface, Interface)

using namespace resample::colorspace;

int ColorspaceInterface::codeForBitmap(bool cmyk, int samplesPerPixel, bool hasAlpha) {
  // CMYK is tested before the sample count. Grey with alpha has two samples and gives 1 + 4 = 5.
  return (hasAlpha ? 1 : 0) + (cmyk ? 2 : (samplesPerPixel < 3 ? 4 : 0));
}

void ColorspaceInterface::modifyDataToReflectDefaults(EngineData& data) const {
  Interface::modifyDataToReflectDefaults(data);
  data.setObject(PlistValue(engineName), engineKey);
  auto layer = LayerModifierEngine::activeLayer();
  auto bitmap = layer ? layer->bitmap() : nullptr;
  // Starting from the layer's own model and depth means that unchanged settings ask for no
  // conversion. Without a bitmap the defaults are RGB without alpha at 8 bits.
  data.setInt(bitmap ? codeForBitmap(bitmap->isCMYKA(), bitmap->samplesPerPixel(), bitmap->hasAlpha()) : 0,
              colorspaceKey);
  data.setInt(bitmap ? bitmap->bitsPerSample() : 8, depthKey);
  data.setInt(0, ditheringKey);
}

void ColorspaceInterface::modifyDataToReflectSettings(EngineData& data) {
  // A QPointer becomes null when its group is destroyed; the data is then left as it was rather
  // than half written.
  if (!space || !dithering || !depth) return;
  data.setObject(PlistValue(engineName), engineKey);
  data.setInt(dithering->checkedId(), ditheringKey);
  data.setInt(space->checkedId(), colorspaceKey);
  data.setInt(depth->checkedId(), depthKey);
}

void ColorspaceInterface::updateToReflectEngineData(const EngineData& data) {
  if (!space || !dithering || !depth) return;
  auto select = [](QButtonGroup* group, int tag) {
    // A stored value with no matching button gives null here, and the group keeps its present
    // choice.
    if (QAbstractButton* button = group->button(tag)) button->setChecked(true);
  };
  select(space, data.intForKey(colorspaceKey));
  select(dithering, data.intForKey(ditheringKey));
  select(depth, data.intForKey(depthKey));
}

namespace {

QButtonGroup* radioColumn(QWidget* parent, QHBoxLayout* row, const char* title,
                          std::initializer_list<std::pair<const char*, int>> cells, const char* name) {
  auto* box = new QGroupBox(QString::fromUtf8(title), parent);
  auto* column = new QVBoxLayout(box);
  auto* group = new QButtonGroup(box);
  for (const auto& [text, tag] : cells) {
    auto* button = new QRadioButton(QString::fromUtf8(text), box);
    button->setObjectName(QStringLiteral("%1%2").arg(QString::fromUtf8(name)).arg(tag));
    // The id is passed explicitly because Qt would otherwise assign its own negative ids, which
    // would end up in the data.
    group->addButton(button, tag);
    column->addWidget(button);
  }
  column->addStretch(1);
  // One button is checked from the start, so checkedId never returns −1 for a fresh group. This
  // requires at least one cell.
  group->buttons().first()->setChecked(true);
  row->addWidget(box);
  return group;
}

QWidget* buildColorspaceNib(Interface& owner) {
  // The cast is unchecked, so this builder may only be used with a ColorspaceInterface as owner.
  auto& panel = static_cast<ColorspaceInterface&>(owner);
  auto* window = new QWidget;
  window->setWindowTitle(QStringLiteral("Color Space"));
  auto* inspector = new QWidget(window);
  auto* row = new QHBoxLayout(inspector);
  panel.space = radioColumn(inspector, row, "Color space",
                            {{"RGB", 0}, {"RGB with alpha", 1}, {"CMYK", 2}, {"CMYK with alpha", 3}, {"Grey", 4},
                             {"Grey with alpha", 5}},
                            "space");
  panel.depth = radioColumn(inspector, row, "Bits per sample", {{"1", 1}, {"2", 2}, {"4", 4}, {"8", 8}, {"16", 16}},
                            "depth");
  panel.dithering = radioColumn(inspector, row, "Dithering",
                                {{"None", 0}, {"Floyd-Steinberg", 1}, {"Stucki", 2}, {"Jarvis-Judice-Ninke", 3}},
                                "dithering");
  auto* layout = new QVBoxLayout(window);
  layout->addWidget(inspector);
  panel.setInspectorView(inspector);
  return window;
}

}  // namespace

// The ids given in the builder must stay in step with the code tests and kernel choice in
// ColorspaceEngine.
OV_REGISTER_NIB("Colorspace.nib", buildColorspaceNib)
