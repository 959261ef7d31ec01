#pragma once
// A test answers the application's modal dialogs as a user would, without
// a modal loop: each dialog the application runs goes, laid out but not
// shown, to the next answer in line, which reads it and ends it (a click on
// one of its buttons; a dialog left open counts as cancelled). A dialog
// with no answer left goes on to the answerer this one replaced (in a test
// binary the guard, which fails the test); that answerer comes back when
// this object goes.
#include <QString>

#include <deque>
#include <functional>

#include "kit/ModalDialogs.h"

class QDialog;

namespace testsupport {

class ModalAnswers {
 public:
  using Answer = std::function<void(QDialog& dialog)>;

  explicit ModalAnswers(std::initializer_list<Answer> answers = {});
  ~ModalAnswers();
  ModalAnswers(const ModalAnswers&) = delete;
  ModalAnswers& operator=(const ModalAnswers&) = delete;

  void add(Answer answer) { answers_.push_back(std::move(answer)); }
  // How many dialogs came so far, answered or not.
  int asked() const { return asked_; }
  // Answers not yet used.
  size_t left() const { return answers_.size(); }

 private:
  std::deque<Answer> answers_;
  int asked_ = 0;
  ModalDialogs::Answerer previous_;
};

// What an alert showed.
struct AlertSeen {
  QString title, text;
  bool shown = false;
};

// Clicks the dialog's button with this text; a failure when it has none.
void clickButton(QDialog& dialog, const QString& text);
// An answer for a message box: notes its texts, then clicks the button.
ModalAnswers::Answer clickInAlert(const QString& button, AlertSeen* seen = nullptr);

}  // namespace testsupport
