/*
 * Offers the EPS image-data choice in the save panel and carries it as a number in the save
 * parameters. The pop-up's index is itself the stored value, and EPSWriter switches on it, so the
 * order of the entries must match its cases.
 */
#include "app/io/EPSOutput.h"

#include <QComboBox>
#include <QFormLayout>
#include <QWidget>

#include "app/io/EPSWriter.h"
#include "app/io/SaveParameters.h"
#include "platform/ClassRegistry.h"

using namespace SaveParameters;

std::shared_ptr<DocumentWriter> EPSOutput::writerForFormatDescription(const std::string&) {
  return std::make_shared<EPSWriter>();
}

PlistValue EPSOutput::builtInDefaults() const {
  PlistValue p = PlistValue::Dictionary{};
  p.setObjectForKey(compressionKey, number(0));
  return p;
}

QWidget* EPSOutput::makeView() {
  auto* view = new QWidget;
  view->setObjectName("EPSOutputOptions");
  auto* form = new QFormLayout(view);
  form->setContentsMargins(0, 0, 0, 0);
  compression_ = new QComboBox(view);
  // Appending is harmless, but reordering changes what saved settings mean: 2 has to stay
  // run-length.
  compression_->addItems({QObject::tr("Hexadecimal"), QObject::tr("ASCII85"), QObject::tr("Run-length, ASCII85"),
                          QObject::tr("JPEG (DCT), ASCII85")});
  form->addRow(QObject::tr("Image data:"), compression_);
  return view;
}

PlistValue EPSOutput::currentParametersForFormatDescription(const std::string& description) {
  PlistValue p = OutputProvider::currentParametersForFormatDescription(description);
  // compression_ is set only in makeView, so without a box the base class's parameters stand
  // unchanged.
  if (box()) p.setObjectForKey(compressionKey, number(compression_->currentIndex()));
  return p;
}

void EPSOutput::setupCustomViewFromParameters(const PlistValue& parameters) {
  OutputProvider::setupCustomViewFromParameters(parameters);
  if (!box()) return;
  const int index = intValue(parameters, compressionKey);
  // A stored value outside the list, such as 7 with four entries, selects hexadecimal.
  compression_->setCurrentIndex(index >= 0 && index < compression_->count() ? index : 0);
}

OV_REGISTER_CLASS(EPSOutput, OutputProvider)
