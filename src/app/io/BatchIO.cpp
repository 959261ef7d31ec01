/*
 * Asks once for the settings under which a batch saves its files, and returns them as one property
 * list. The format comes from an embedded OutputController; the panel adds the target, beside the
 * source or in a folder, and the backup switch. saveSettingsForBatch runs the dialog, whose
 * buttons end it through doneExport, and then reads the controls. The panel is reused, so choices
 * left in its own controls carry over to the next call within a run.
 */
#include "app/io/BatchIO.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDialog>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "app/documents/DocMgrPanel.h"
#include "app/io/OutputController.h"
#include "app/io/SaveParameters.h"
#include "document/layers/LayerEnvironment.h"
#include "kit/HVDefaults.h"
#include "kit/ModalDialogs.h"
#include "kit/StringPaths.h"

using namespace SaveParameters;

namespace {

// Holds the last folder picked with the choose button; the constructor reads it back.
const char* const batchSaveDirKey = "batchSaveDir";

QString text(const std::string& key) { return QString::fromStdString(LayerEnvironment::current().localizedString(key)); }

// The folder field as the defaults helpers read and set controls.
struct Field {
  QLineEdit* field;
  void setStringValue(const std::string& value) { field->setText(QString::fromStdString(value)); }
  std::string stringValue() const { return field->text().toStdString(); }
};

}  // namespace

BatchIO& BatchIO::sharedInstance() {
  // Initialised on the first call and never deleted, so the panel is not torn down during static
  // destruction.
  static auto* shared = new BatchIO;  // for the rest of the run
  return *shared;
}

BatchIO::BatchIO() {
  batchPanel_ = new QDialog(nullptr);
  batchPanel_->setObjectName("BatchIO");
  batchPanel_->setWindowTitle(text("BatchSave"));
  batchPanel_->setModal(true);
  auto* layout = new QVBoxLayout(batchPanel_);

  auto* formatBox = new QGroupBox(text("BatchFormat"), batchPanel_);
  auto* formatLayout = new QVBoxLayout(formatBox);
  exportController_ = new OutputController(formatBox);
  formatLayout->addWidget(exportController_);
  layout->addWidget(formatBox);

  auto* targetBox = new QGroupBox(text("BatchTarget"), batchPanel_);
  auto* grid = new QGridLayout(targetBox);
  auto* beside = new QRadioButton(text("BatchBesideSource"), targetBox);
  auto* folder = new QRadioButton(text("BatchInFolder"), targetBox);
  exportTarget_ = new QButtonGroup(this);
  // The ids are what targetTag returns: 0 for beside the source, 1 for the folder.
  exportTarget_->addButton(beside, 0);
  exportTarget_->addButton(folder, 1);
  beside->setChecked(true);
  exportDir_ = new QLineEdit(targetBox);
  exportDir_->setObjectName("exportDir");
  exportDir_->setMinimumWidth(220);
  choose_ = new QPushButton(text("BatchChoose"), targetBox);
  grid->addWidget(beside, 0, 0, 1, 3);
  grid->addWidget(folder, 1, 0);
  grid->addWidget(exportDir_, 1, 1);
  grid->addWidget(choose_, 1, 2);
  grid->setColumnStretch(1, 1);
  layout->addWidget(targetBox);

  keepBackup_ = new QCheckBox(text("BatchKeepBackup"), batchPanel_);
  layout->addWidget(keepBackup_);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  cancel_ = new QPushButton(text("Cancel"), batchPanel_);
  save_ = new QPushButton(text("BatchSaveButton"), batchPanel_);
  save_->setDefault(true);
  buttons->addWidget(cancel_);
  buttons->addWidget(save_);
  layout->addLayout(buttons);

  // idClicked reports clicks only, not setChecked, so the constructor has to call changeExportMode
  // itself at the end.
  connect(exportTarget_, &QButtonGroup::idClicked, this, [this] { changeExportMode(); });
  connect(choose_, &QPushButton::clicked, this, [this] { changeExportLocation(); });
  connect(cancel_, &QPushButton::clicked, this, [this] { doneExport(0); });
  connect(save_, &QPushButton::clicked, this, [this] { doneExport(1); });

  Field field{exportDir_};
  HVInitStringIn(batchSaveDirKey, field);
  changeExportMode();
}

// A button group gives -1 when nothing is checked; that is read as 0, beside the source.
int BatchIO::targetTag() const { return exportTarget_->checkedId() < 0 ? 0 : exportTarget_->checkedId(); }

// The folder field and its button are usable only while the folder target is chosen. The field
// keeps its text when disabled, so switching back restores it.
void BatchIO::changeExportMode() {
  const bool folder = targetTag() != 0;
  exportDir_->setEnabled(folder);
  choose_->setEnabled(folder);
}

void BatchIO::changeExportLocation() {
  if (targetTag() != 0) {
    // The field may hold a path with a tilde, which is expanded so that the file dialog starts in
    // the real folder.
    const std::string current = stringByExpandingTildeInPath(exportDir_->text().toStdString());
    QFileDialog panel(batchPanel_, text("BatchDir"), QString::fromStdString(current));
    panel.setFileMode(QFileDialog::Directory);
    panel.setOption(QFileDialog::ShowDirsOnly, true);
    const bool chosen = ModalDialogs::run(panel) == QDialog::Accepted;
    // On Cancel both the field and the stored folder stay as they were.
    if (chosen && !panel.selectedFiles().isEmpty()) {
      exportDir_->setText(panel.selectedFiles().first());
      HVRegisterStringFrom(batchSaveDirKey, Field{exportDir_});
    }
  }
  changeExportMode();
}

// The tag becomes the dialog's result: 0 for Cancel, 1 for Save, as saveSettingsForBatch tests it.
void BatchIO::doneExport(int tag) { batchPanel_->done(tag); }

PlistValue BatchIO::saveSettingsForBatch() {
  // Brings the enabled state in line with the radio buttons before the panel is shown.
  changeExportMode();
  batchPanel_->adjustSize();
  centerPanelOnScreen(batchPanel_);
  exportController_->updateToReflectEngineData(nullptr);
  const int result = ModalDialogs::run(*batchPanel_);
  batchPanel_->hide();
  // An empty value tells the caller that the user cancelled.
  if (result == 0) return PlistValue();
  PlistValue info = exportController_->outputInfo();
  // For beside the source the folder is an empty string, whatever the disabled field still holds.
  // Otherwise the text is trimmed before the tilde is expanded, since a tilde counts only at the
  // start of a path: " ~/out" must first become "~/out".
  const std::string folder =
      targetTag() == 0 ? std::string() : stringByExpandingTildeInPath(exportDir_->text().trimmed().toStdString());
  // These entries are set after outputInfo, so they replace values it may already hold under the
  // same keys.
  info.setObjectForKey(outputFileDirectoryKey, folder);
  info.setObjectForKey(takeNameKey, number(1));
  info.setObjectForKey(failsSilentlyKey, number(1));
  // Switches are written as the numbers 1 and 0, like the two fixed entries above.
  info.setObjectForKey(doBackupKey, number(keepBackup_->isChecked() ? 1 : 0));
  return info;
}
