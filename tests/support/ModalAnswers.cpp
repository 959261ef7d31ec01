/*
 * Answers modal dialogs from a queue by standing in as the ModalDialogs answerer for the object's
 * lifetime. Each dialog is counted, then laid out and handed to the front answer, or passed to the
 * previous answerer once the queue is empty.
 */
#include "support/ModalAnswers.h"

#include <QAbstractButton>
#include <QDialog>
#include <QLayout>
#include <QMessageBox>
#include <gtest/gtest.h>

namespace testsupport {

namespace {

// The geometry showing would give it, so that clicks land where they would.
void layOut(QDialog& dialog) {
  dialog.ensurePolished();
  // A size set explicitly is kept and only the layout inside it is activated.
  if (!dialog.testAttribute(Qt::WA_Resized))
    dialog.adjustSize();
  else if (QLayout* layout = dialog.layout())
    layout->activate();
}

}  // namespace

ModalAnswers::ModalAnswers(std::initializer_list<Answer> answers) : answers_(answers) {
  previous_ = ModalDialogs::setAnswerer([this](QDialog& dialog) {
    ++asked_;
    if (answers_.empty()) {
      if (previous_) previous_(dialog);
      return;
    }
    // Taken off the queue before it runs, so a dialog opened from within the answer gets the next
    // one.
    Answer answer = std::move(answers_.front());
    answers_.pop_front();
    layOut(dialog);
    answer(dialog);
  });
}

// Nested objects must go in reverse order of creation, or a stale answerer is put back.
ModalAnswers::~ModalAnswers() { ModalDialogs::setAnswerer(std::move(previous_)); }

void clickButton(QDialog& dialog, const QString& text) {
  for (QAbstractButton* button : dialog.findChildren<QAbstractButton*>()) {
    if (button->text() != text) continue;
    EXPECT_TRUE(button->isEnabled()) << text.toStdString() << " is disabled";
    button->click();
    return;
  }
  ADD_FAILURE() << "\"" << dialog.windowTitle().toStdString() << "\" has no button " << text.toStdString();
}

// The answer keeps the seen pointer, so its target must outlive the answer.
ModalAnswers::Answer clickInAlert(const QString& button, AlertSeen* seen) {
  return [button, seen](QDialog& dialog) {
    auto* box = qobject_cast<QMessageBox*>(&dialog);
    ASSERT_TRUE(box) << "not an alert: " << dialog.metaObject()->className();
    if (seen) {
      seen->shown = true;
      seen->title = box->windowTitle();
      seen->text = box->text();
    }
    clickButton(dialog, button);
  };
}

}  // namespace testsupport
