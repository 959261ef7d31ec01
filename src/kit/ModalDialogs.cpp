/*
 * Hands a dialog to the installed answerer when there is one, otherwise to Qt. While run() or an
 * answerer is at work, a Running on the stack keeps the dialog in a shared list, which
 * rejectRunning searches from the innermost outward.
 */
#include "kit/ModalDialogs.h"

#include <QDialog>
#include <QPointer>

#include <vector>

namespace {

ModalDialogs::Answerer& answerer() {
  static ModalDialogs::Answerer installed;
  return installed;
}

// A dialog while it runs, until it ends.
struct Running {
  explicit Running(QDialog& shown) : dialog(&shown) {
    ends = QObject::connect(&shown, &QDialog::finished, [this] { ended = true; });
    all().push_back(this);
  }
  ~Running() {
    // Removing the last entry is right only because Runnings are locals, destroyed in reverse
    // order of their creation.
    all().pop_back();
    QObject::disconnect(ends);
  }
  Running(const Running&) = delete;
  Running& operator=(const Running&) = delete;
  // Innermost last: a dialog may run another.
  static std::vector<Running*>& all() {
    static std::vector<Running*> dialogs;
    return dialogs;
  }
  // Turns null if the dialog is deleted while it runs, so later checks never touch a dead object.
  QPointer<QDialog> dialog;
  QMetaObject::Connection ends;
  bool ended = false;
};

// Answers the dialog through the installed answerer, if there is one.
bool answered(QDialog& dialog) {
  if (!answerer()) return false;
  const ModalDialogs::Answerer answer = answerer();  // it may replace itself
  Running run(dialog);
  answer(dialog);
  if (!run.ended && run.dialog) dialog.reject();
  return true;
}

}  // namespace

int ModalDialogs::run(QDialog& dialog) {
  if (answered(dialog)) return dialog.result();
  Running run(dialog);
  return dialog.exec();
}

void ModalDialogs::open(QDialog& dialog) {
  if (!answered(dialog)) dialog.open();
}

ModalDialogs::Answerer ModalDialogs::setAnswerer(Answerer replacement) {
  Answerer previous = std::move(answerer());
  answerer() = std::move(replacement);
  return previous;
}

bool ModalDialogs::rejectRunning() {
  auto& all = Running::all();
  for (auto it = all.rbegin(); it != all.rend(); ++it) {
    // A dialog may have finished while its run has not yet returned; the request then goes to the
    // next one outward.
    if ((*it)->ended || !(*it)->dialog) continue;
    (*it)->dialog->reject();
    return true;
  }
  return false;
}
