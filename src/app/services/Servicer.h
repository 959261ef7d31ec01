#pragma once
// The working panel shown while another application's image is processed
// by the selected operation: it tells the user why the editor is busy.
#include <QString>

class QLabel;
class QProgressBar;
class QWidget;

class Servicer {
 public:
  // Made on first use; nil panel without a widget application.
  static Servicer& sharedInstance();

  // Centred, in front, and painted at once: the main thread is about to
  // block in the operation.
  void showPanel();
  void closePanel();

  QWidget* panel() const { return panel_; }
  QLabel* message() const { return message_; }

 private:
  Servicer();
  void loadPanel();  // the "Servicer" interface file

  QWidget* panel_ = nullptr;  // never freed
  QLabel* message_ = nullptr;
  QProgressBar* busy_ = nullptr;
};
