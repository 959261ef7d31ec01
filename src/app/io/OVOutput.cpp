/*
 * Offers the native format: a check box and a pair of radio buttons edit two integer parameters,
 * which the writer later reads to pick compression and the folder or single-file form. The button
 * ids are the stored values themselves, so they must stay 0 and 1.
 */
#include "app/io/OVOutput.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QRadioButton>
#include <QVBoxLayout>
#include <QWidget>

#include "app/io/OVWriter.h"
#include "app/io/SaveParameters.h"
#include "platform/ClassRegistry.h"

using namespace SaveParameters;

std::shared_ptr<DocumentWriter> OVOutput::writerForFormatDescription(const std::string&) {
  return std::make_shared<OVWriter>();
}

PlistValue OVOutput::builtInDefaults() const {
  PlistValue p = PlistValue::Dictionary{};
  // Both values agree with the state makeView starts in: box unchecked, folder button chosen.
  p.setObjectForKey(compressionKey, number(0));
  p.setObjectForKey(withUndoKey, number(0));
  return p;
}

QWidget* OVOutput::makeView() {
  auto* view = new QWidget;
  view->setObjectName("OVOutputOptions");
  auto* layout = new QVBoxLayout(view);
  layout->setContentsMargins(0, 0, 0, 0);
  compression_ = new QCheckBox(QObject::tr("Compress layer images (LZW)"), view);
  layout->addWidget(compression_);
  undoMatrix_ = new QButtonGroup(view);
  auto* folder = new QRadioButton(QObject::tr("Folder, without undo history"), view);
  auto* single = new QRadioButton(QObject::tr("Single file, with undo history"), view);
  undoMatrix_->addButton(folder, 0);
  undoMatrix_->addButton(single, 1);
  folder->setChecked(true);
  layout->addWidget(folder);
  layout->addWidget(single);
  layout->addStretch(1);
  return view;
}

PlistValue OVOutput::currentParametersForFormatDescription(const std::string& description) {
  PlistValue p = OutputProvider::currentParametersForFormatDescription(description);
  if (!box()) return p;
  p.setObjectForKey(compressionKey, number(compression_->isChecked() ? 1 : 0));
  // checkedId() is -1 when no button is checked; max turns that into 0, the folder form.
  p.setObjectForKey(withUndoKey, number(std::max(0, undoMatrix_->checkedId())));
  return p;
}

void OVOutput::setupCustomViewFromParameters(const PlistValue& parameters) {
  OutputProvider::setupCustomViewFromParameters(parameters);
  if (!box()) return;
  compression_->setChecked(intValue(parameters, compressionKey) != 0);
  // An id with no button falls back to 1: a stored 7 selects the single file, matching OVWriter,
  // which takes any value but 0 as that form.
  QAbstractButton* button = undoMatrix_->button(intValue(parameters, withUndoKey));
  (button ? button : undoMatrix_->button(1))->setChecked(true);
}

OV_REGISTER_CLASS(OVOutput, OutputProvider)
