#pragma once
// The optional usage record: each time a document's last window closes, one
// line is appended to the log file the user chose, saying which document
// was open, since when, for how long and how many operations ran on it.
// The page "LoggerPrefs" holds the switches and the file; the launch adds it
// in expert mode only, so without it nothing is ever written.
#include <QByteArray>
#include <QPointer>
#include <QWidget>

#include <chrono>
#include <string>

#include "kit/PreferencesClient.h"

class Document;
class QCheckBox;
class QLineEdit;
class QPushButton;
class QWidget;

class Logger : public PreferencesClient {
 public:
  static Logger& sharedInstance();

  void registerWithInspector(PreferencesPanel& panel) override;
  void revertSettingsInInspector(PreferencesPanel& panel) override;
  void setSettingsFromInspector(PreferencesPanel& panel) override;
  // The unsaved-documents switch follows the activation switch.
  void matrixChanged();
  // The page's choose button: an open panel for one file.
  void setLogName();

  void setLogFileName(const std::string& name);  // tilde expanded; shown abbreviated
  const std::string& logFileName() const { return logFileName_; }
  void setIsActive(bool active) { isActive_ = active; }
  bool isActive() const { return isActive_; }
  void setDoesUnsaved(bool does) { doesUnsaved_ = does; }

  // Appends the document's line; true also when nothing was to be written.
  bool logDocument(const Document& document);
  // The name as the log writes it: control characters and the backslash
  // escaped, C-style (a newline as a backslash and "n", others as a
  // backslash, "x" and two hexadecimal digits).
  static std::string escapedName(const std::string& name);
  // The line's bytes in ISO Latin-1, composed first; "?" for a character
  // Latin-1 has not.
  static QByteArray latin1(const std::string& line);
  // The line for a document, with the time it closes.
  static std::string lineFor(const std::string& name, std::chrono::system_clock::time_point opened,
                             std::chrono::system_clock::time_point now, int actionsRun);

  QWidget* box() const { return box_; }
  QCheckBox* activation() const { return activation_; }
  QCheckBox* logUnsaved() const { return logUnsaved_; }
  QLineEdit* logFile() const { return logFile_; }

 private:
  Logger();
  void loadInterface();

  QPointer<QWidget> box_;
  QCheckBox* activation_ = nullptr;
  QCheckBox* logUnsaved_ = nullptr;
  QLineEdit* logFile_ = nullptr;
  QPushButton* choose_ = nullptr;
  std::string logFileName_;
  bool isActive_ = false;
  bool doesUnsaved_ = false;
};
