/*
 * Keeps a text field and a slider showing one colour count, and moves that count to and from the
 * engine data. The field is the authority: saving reads it alone, while the slider can only show 1
 * to 256. Edits run both ways through two connections, made once the nib builder has created both
 * controls. Signal blocking on the slider keeps an edit of the field from coming back and
 * overwriting what was typed.
 */
#include "ColorCountInterface.h"

#include "ReductionParameters.h"
#include "engine/core/EngineData.h"
#include "platform/ClassRegistry.h"
#include "platform/NumberText.h"

#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QSignalBlocker>
#include <QVBoxLayout>

OV_REGISTER_CLASS(PosterizeInterface, Interface)
OV_REGISTER_CLASS(QuantizeInterface, Interface)

using namespace reduction;

const std::string& PosterizeInterface::engineName() const { return posterize::engineName; }
const std::string& QuantizeInterface::engineName() const { return quantize::engineName; }

// The handlers capture this, so they must be cut here in case the widgets outlive the panel.
ColorCountInterface::~ColorCountInterface() {
  for (const QMetaObject::Connection& c : observers_) QObject::disconnect(c);
}

void ColorCountInterface::connectControls() {
  if (!colorSlider || !colorField) return;
  // textEdited fires for the user's typing but not for setText, so sliderMoved can write the field
  // without starting a loop. Connections are appended, so a second call would run each handler
  // twice.
  observers_.push_back(
      QObject::connect(colorField, &QLineEdit::textEdited, colorField, [this] { textDidChange(); }));
  observers_.push_back(
      QObject::connect(colorSlider, &QSlider::valueChanged, colorSlider, [this] { sliderMoved(); }));
}

void ColorCountInterface::modifyDataToReflectDefaults(EngineData& data) const {
  Interface::modifyDataToReflectDefaults(data);
  data.setObject(PlistValue(engineName()), engineKey);
  data.setInt(8, colorCountKey);
}

void ColorCountInterface::modifyDataToReflectSettings(EngineData& data) {
  if (!colorField) return;
  data.setObject(PlistValue(engineName()), engineKey);
  data.setInt(NumberText::intValue(colorField->text().toStdString()), colorCountKey);  // as typed
}

void ColorCountInterface::updateToReflectEngineData(const EngineData& data) {
  if (!colorSlider || !colorField) return;
  const int count = data.intForKey(colorCountKey);
  {
    const QSignalBlocker quiet(colorSlider);
    // The slider clamps: a stored 500 puts it at 256, while the field below still shows 500
    // because it is set from count.
    colorSlider->setValue(count);
  }
  colorField->setText(QString::number(count));
}

void ColorCountInterface::textDidChange() {
  if (!colorSlider || !colorField) return;
  // Without the blocker, typing 300 would clamp the slider to 256, and sliderMoved would then
  // replace the typed text with 256.
  const QSignalBlocker quiet(colorSlider);
  colorSlider->setValue(NumberText::intValue(colorField->text().toStdString()));
}

void ColorCountInterface::sliderMoved() {
  if (colorSlider && colorField) colorField->setText(QString::number(colorSlider->value()));
}

namespace {

QWidget* buildColorCountNib(Interface& owner, const char* title) {
  auto& panel = static_cast<ColorCountInterface&>(owner);
  auto* window = new QWidget;
  window->setWindowTitle(QString::fromUtf8(title));
  auto* inspector = new QWidget(window);
  auto* row = new QHBoxLayout(inspector);
  auto* label = new QLabel(QStringLiteral("Colors:"), inspector);
  panel.colorField = new QLineEdit(inspector);
  panel.colorField->setObjectName(QStringLiteral("colorField"));
  panel.colorField->setAlignment(Qt::AlignRight);
  panel.colorField->setFixedWidth(60);
  panel.colorField->setValidator(new QIntValidator(-100000, 100000, panel.colorField));
  label->setBuddy(panel.colorField);
  panel.colorSlider = new QSlider(Qt::Horizontal, inspector);
  panel.colorSlider->setObjectName(QStringLiteral("colorSlider"));
  // Setting the range lifts the slider's initial 0 to 1; as nothing is connected yet, the field
  // stays untouched.
  panel.colorSlider->setRange(1, 256);
  panel.colorSlider->setMinimumWidth(180);
  row->addWidget(label);
  row->addWidget(panel.colorField);
  row->addWidget(panel.colorSlider, 1);
  auto* layout = new QVBoxLayout(window);
  layout->addWidget(inspector);
  panel.setInspectorView(inspector);
  panel.setInitialFirstResponder(panel.colorField);
  // Must come after both controls exist, since connectControls returns without connecting when
  // either is missing.
  panel.connectControls();
  return window;
}

QWidget* buildPosterizeNib(Interface& owner) { return buildColorCountNib(owner, "Posterize"); }
QWidget* buildQuantizeNib(Interface& owner) { return buildColorCountNib(owner, "Quantize"); }

}  // namespace

OV_REGISTER_NIB("Posterize.nib", buildPosterizeNib)
OV_REGISTER_NIB("Quantize.nib", buildQuantizeNib)
