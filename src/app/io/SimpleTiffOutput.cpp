/*
 * Builds the TIFF options view and translates between its three controls and the parameter
 * dictionary. The control pointers are set only by makeView, which box() runs on first use, so
 * each method that reads or fills the controls calls box() first. The numbers exchanged are pop-up
 * indexes and button ids, the same ones the TIFF writer interprets.
 */
#include "app/io/SimpleTiffOutput.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QFormLayout>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <QWidget>

#include "app/io/SaveParameters.h"
#include "app/io/SimpleTiffWriter.h"
#include "platform/ClassRegistry.h"

using namespace SaveParameters;

namespace {
// Position of JPEG in the pop-up filled by makeView; it must also match the index
// compressionForIndex maps to JPEG.
constexpr int jpegIndex = 3;
}

std::shared_ptr<DocumentWriter> SimpleTiffOutput::writerForFormatDescription(const std::string&) {
  return std::make_shared<SimpleTiffWriter>();
}

// One image per layer, LZW, and factor 10, the value the writer also takes when the entry is
// missing.
PlistValue SimpleTiffOutput::builtInDefaults() const {
  PlistValue p = PlistValue::Dictionary{};
  p.setObjectForKey(saveModeKey, number(0));
  p.setObjectForKey(compressionKey, number(1));
  p.setObjectForKey(jpegQKey, number(10));
  return p;
}

QWidget* SimpleTiffOutput::makeView() {
  auto* view = new QWidget;
  view->setObjectName("SimpleTiffOutputOptions");
  auto* form = new QFormLayout(view);
  form->setContentsMargins(0, 0, 0, 0);
  compression_ = new QComboBox(view);
  // The order is the stored format: the index is saved as "Compression", so moving an item changes
  // the meaning of parameters already remembered.
  compression_->addItems({QObject::tr("None"), QObject::tr("LZW"), QObject::tr("PackBits"), QObject::tr("JPEG")});
  form->addRow(QObject::tr("Compression:"), compression_);
  jpegq_ = new QSpinBox(view);
  jpegq_->setRange(1, 255);
  jpegq_->setToolTip(QObject::tr("1 is the best quality, 255 the smallest file"));
  form->addRow(QObject::tr("JPEG factor:"), jpegq_);
  mode_ = new QButtonGroup(view);
  auto* layers = new QRadioButton(QObject::tr("One image per layer"), view);
  auto* flat = new QRadioButton(QObject::tr("Flattened"), view);
  // The ids are the "SaveMode" values: 0 for layers, 1 for flattened.
  mode_->addButton(layers, 0);
  mode_->addButton(flat, 1);
  layers->setChecked(true);
  auto* modes = new QVBoxLayout;
  modes->addWidget(layers);
  modes->addWidget(flat);
  form->addRow(QObject::tr("Images:"), modes);
  // Connected only after jpegq_ exists, since the slot uses it without a test.
  QObject::connect(compression_, &QComboBox::currentIndexChanged, view, [this] { compressionChanged(); });
  compression_->setCurrentIndex(1);
  compressionChanged();
  return view;
}

void SimpleTiffOutput::compressionChanged() { jpegq_->setEnabled(compression_->currentIndex() == jpegIndex); }

PlistValue SimpleTiffOutput::currentParametersForFormatDescription(const std::string& description) {
  PlistValue p = OutputProvider::currentParametersForFormatDescription(description);
  if (!box()) return p;
  // checkedId answers -1 when no button is checked; that is stored as 0, one image per layer.
  p.setObjectForKey(saveModeKey, number(std::max(0, mode_->checkedId())));
  p.setObjectForKey(compressionKey, number(compression_->currentIndex()));
  p.setObjectForKey(jpegQKey, number(jpegq_->value()));
  return p;
}

void SimpleTiffOutput::setupCustomViewFromParameters(const PlistValue& parameters) {
  OutputProvider::setupCustomViewFromParameters(parameters);
  if (!box()) return;
  // A mode without a button, such as 2, selects Flattened, just as the writer flattens for a
  // non-zero mode.
  QAbstractButton* button = mode_->button(intValue(parameters, saveModeKey));
  (button ? button : mode_->button(1))->setChecked(true);
  const int index = intValue(parameters, compressionKey);
  // An index outside the list falls back to None, matching the writer's default case.
  compression_->setCurrentIndex(index >= 0 && index < compression_->count() ? index : 0);
  // The spin box limits the value to 1 to 255, so a missing entry, read as 0, shows as 1.
  jpegq_->setValue(intValue(parameters, jpegQKey));
  compressionChanged();
}

OV_REGISTER_CLASS(SimpleTiffOutput, OutputProvider)
