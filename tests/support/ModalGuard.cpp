#include "support/ModalGuard.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>
#include <gtest/gtest.h>

#include "app/IOManager.h"

namespace testsupport {

namespace {

// Longer than any test takes to answer a dialog it opened on purpose.
constexpr int kUnansweredMs = 10000;

}  // namespace

void installModalGuards() {
  IOManager::setAlertPresenter([](const std::string& title, const std::string& message) {
    ADD_FAILURE() << "a real alert would open: \"" << title << "\": " << message;
  });
  auto* watch = new QTimer(qApp);  // lives as long as the application
  watch->setInterval(500);
  auto seen = std::make_shared<QPointer<QWidget>>();
  auto clock = std::make_shared<QElapsedTimer>();
  QObject::connect(watch, &QTimer::timeout, [seen, clock] {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || modal != seen->data()) {
      *seen = modal;
      clock->start();
      return;
    }
    if (clock->elapsed() < kUnansweredMs) return;
    ADD_FAILURE() << "a real modal dialog stayed open unanswered: " << modal->metaObject()->className() << " \""
                  << modal->windowTitle().toStdString() << "\"";
    *seen = nullptr;
    if (auto* dialog = qobject_cast<QDialog*>(modal))
      dialog->reject();
    else
      modal->close();
  });
  watch->start();
}

}  // namespace testsupport
