#pragma once
// The batch save panel: how every file of a batch run is saved. The format
// and its options (a chooser of its own, so neither the save panels'
// remembered options nor the document-format modifier's are touched), the
// target (each file's own folder, or one chosen folder, remembered as
// "batchSaveDir") and whether an existing file of the output name is kept
// as a backup. Run modally by the batch queue's Execute.
//
// One shared instance, made on first use, for the rest of the run. Main
// thread only.
#include <QObject>

#include <string>

#include "platform/PropertyList.h"

class OutputController;
class QButtonGroup;
class QCheckBox;
class QDialog;
class QLineEdit;
class QPushButton;

class BatchIO : public QObject {
 public:
  static BatchIO& sharedInstance();

  // The panel; nil when cancelled. Otherwise the chosen format's
  // parameters, "OutputFileDirectory" (empty for each file's own folder),
  // "IOTakeName" = 1, "ErrorFailsSilently" = 1 and "IODoBackup".
  PlistValue saveSettingsForBatch();
  // The folder panel (target 1 only); the chosen folder is stored.
  void changeExportLocation();
  // The folder field is usable exactly for target 1.
  void changeExportMode();
  // Ends the panel with the button's tag; 0 cancels.
  void doneExport(int tag);

  QDialog* batchPanel() const { return batchPanel_; }
  OutputController* exportController() const { return exportController_; }
  QLineEdit* exportDir() const { return exportDir_; }
  QPushButton* chooseButton() const { return choose_; }
  QCheckBox* keepBackup() const { return keepBackup_; }
  QButtonGroup* exportTarget() const { return exportTarget_; }
  QPushButton* saveButton() const { return save_; }
  QPushButton* cancelButton() const { return cancel_; }

 private:
  BatchIO();
  int targetTag() const;

  QDialog* batchPanel_ = nullptr;
  OutputController* exportController_ = nullptr;
  QLineEdit* exportDir_ = nullptr;
  QPushButton* choose_ = nullptr;
  QCheckBox* keepBackup_ = nullptr;
  QButtonGroup* exportTarget_ = nullptr;
  QPushButton* save_ = nullptr;
  QPushButton* cancel_ = nullptr;
};
