/*
 * Connects four method buttons and a factor field to the engine data of the compression modifier.
 * Button ids 0 to 3 index the methods table, which translates between a button and the stored code
 * in both directions. Defaults come from the active layer's bitmap. Whatever path changes the
 * selection must end in changeMethod, which enables the factor field for JPEG alone.
 */
#include "SetCompressionInterface.h"

#include "PanelText.h"
#include "ResampleParameters.h"
#include "document/layers/Layer.h"
#include "engine/core/EngineData.h"
#include "engine/core/LayerModifierEngine.h"
#include "platform/ClassRegistry.h"
#include "raster/OBitmap.h"

#include <QFormLayout>
#include <QRadioButton>
#include <QVBoxLayout>

OV_REGISTER_CLASS(SetCompressionInterface, Interface)

using namespace resample;
using namespace resample::setcompression;

void SetCompressionInterface::connectControls() {
  if (!compressionMode) return;
  // The signal idClicked comes from the user's clicks, not from setChecked, so code that checks a
  // button has to call changeMethod itself.
  QObject::connect(compressionMode, &QButtonGroup::idClicked, compressionMode, [this](int) { changeMethod(); });
}

void SetCompressionInterface::modifyDataToReflectDefaults(EngineData& data) const {
  Interface::modifyDataToReflectDefaults(data);
  data.setObject(PlistValue(engineName), engineKey);
  // Method 1 and factor 10 remain when there is no active layer or it has no bitmap; otherwise
  // getCompression receives both variables to fill.
  int method = 1;
  float factor = 10.0f;
  auto layer = LayerModifierEngine::activeLayer();
  if (auto bitmap = layer ? layer->bitmap() : nullptr) bitmap->getCompression(&method, &factor);
  data.setDouble(factor, factorKey);
  data.setInt(method, methodKey);
}

void SetCompressionInterface::modifyDataToReflectSettings(EngineData& data) {
  if (!compressionMode || !jpegFactor) return;
  data.setObject(PlistValue(engineName), engineKey);
  data.setDouble(doubleOf(jpegFactor), factorKey);
  const int tag = compressionMode->checkedId();
  // With no button checked, checkedId is -1, and the method already in the data stays while the
  // factor is still stored.
  if (tag >= 0 && tag < 4) data.setInt(methods[tag], methodKey);
}

void SetCompressionInterface::updateToReflectEngineData(const EngineData& data) {
  if (!compressionMode || !jpegFactor) return;
  jpegFactor->setText(formatted("%.1f", float(data.doubleForKey(factorKey))));
  selectCompression(data.intForKey(methodKey));
}

void SetCompressionInterface::selectCompression(int code) {
  if (!compressionMode) return;
  for (int tag = 0; tag < 4; ++tag)
    if (methods[tag] == code) {
      if (auto* button = compressionMode->button(tag)) button->setChecked(true);
      break;
    }
  // Runs also when no code matched, so the field's enabled state agrees with whichever button is
  // still checked.
  changeMethod();
}

void SetCompressionInterface::changeMethod() {
  if (compressionMode && jpegFactor) jpegFactor->setEnabled(compressionMode->checkedId() == 3);
}

namespace {

QWidget* buildSetCompressionNib(Interface& owner) {
  auto& panel = static_cast<SetCompressionInterface&>(owner);
  auto* window = new QWidget;
  window->setWindowTitle(QStringLiteral("Compression"));
  auto* inspector = new QWidget(window);
  auto* form = new QFormLayout(inspector);
  panel.compressionMode = new QButtonGroup(inspector);
  auto* methodsBox = new QWidget(inspector);
  auto* column = new QVBoxLayout(methodsBox);
  column->setContentsMargins(0, 0, 0, 0);
  const char* names[4] = {"None", "PackBits", "LZW", "JPEG"};
  for (int tag = 0; tag < 4; ++tag) {
    auto* button = new QRadioButton(QString::fromUtf8(names[tag]), methodsBox);
    button->setObjectName(QStringLiteral("method%1").arg(tag));
    // The tag must match the order of the methods table, and changeMethod relies on JPEG having 3.
    panel.compressionMode->addButton(button, tag);
    column->addWidget(button);
  }
  // The group is exclusive, so starting with one button checked means a click can change the
  // selection but not clear it.
  panel.compressionMode->button(0)->setChecked(true);
  panel.jpegFactor = decimalField(inspector, "jpegFactor", 255.0);
  form->addRow(QStringLiteral("Method:"), methodsBox);
  form->addRow(QStringLiteral("JPEG factor:"), panel.jpegFactor);
  auto* layout = new QVBoxLayout(window);
  layout->addWidget(inspector);
  panel.setInspectorView(inspector);
  panel.setInitialFirstResponder(panel.jpegFactor);
  panel.connectControls();
  return window;
}

}  // namespace

OV_REGISTER_NIB("SetCompression.nib", buildSetCompressionNib)
