/*
 * Offers JPEG as a save format: one spin box edits the quality, and the value travels in the
 * parameter dictionary under the compression key to the writer made here.
 */
#include "app/io/JPGOutput.h"

#include <QFormLayout>
#include <QSpinBox>
#include <QWidget>

#include "app/io/JPGWriter.h"
#include "app/io/SaveParameters.h"
#include "platform/ClassRegistry.h"

using namespace SaveParameters;

std::shared_ptr<DocumentWriter> JPGOutput::writerForFormatDescription(const std::string&) {
  return std::make_shared<JPGWriter>();
}

PlistValue JPGOutput::builtInDefaults() const {
  PlistValue p = PlistValue::Dictionary{};
  p.setObjectForKey(compressionKey, number(75));
  return p;
}

QWidget* JPGOutput::makeView() {
  auto* view = new QWidget;
  view->setObjectName("JPGOutputOptions");
  auto* form = new QFormLayout(view);
  form->setContentsMargins(0, 0, 0, 0);
  compression_ = new QSpinBox(view);
  compression_->setRange(1, 100);
  compression_->setValue(75);
  form->addRow(QObject::tr("Quality:"), compression_);
  return view;
}

PlistValue JPGOutput::currentParametersForFormatDescription(const std::string& description) {
  PlistValue p = OutputProvider::currentParametersForFormatDescription(description);
  // box() has to run first: its first call builds the view through makeView, and only that sets
  // compression_.
  if (box()) p.setObjectForKey(compressionKey, number(compression_->value()));
  return p;
}

void JPGOutput::setupCustomViewFromParameters(const PlistValue& parameters) {
  OutputProvider::setupCustomViewFromParameters(parameters);
  // The spin box clamps to its range, so a stored 0 shows as 1 and 150 as 100.
  if (box()) compression_->setValue(intValue(parameters, compressionKey));
}

OV_REGISTER_CLASS(JPGOutput, OutputProvider)
