#pragma once
// Every modal dialog of the application runs through here: the one place a
// test answers them, as a user would, without a modal loop of its own. An
// answerer gets the dialog ready but not shown and ends it with a click on
// one of its buttons or with done(); without an answerer the real dialog
// runs.
#include <functional>

class QDialog;

class ModalDialogs {
 public:
  using Answerer = std::function<void(QDialog& dialog)>;

  // Runs the dialog to its end and answers its result, as QDialog::exec().
  static int run(QDialog& dialog);
  // Opens the dialog window-modal, its end reported by its signals, as
  // QDialog::open().
  static void open(QDialog& dialog);
  // A dialog the answerer leaves open is rejected. Gives back the answerer
  // it replaces, to be put back.
  static Answerer setAnswerer(Answerer answerer);
  // Rejects the dialog run last that is still running; false when none runs.
  static bool rejectRunning();
};
