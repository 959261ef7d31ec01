#include "support/ModalGuard.h"

#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <gtest/gtest.h>

#include <string>

#include "kit/ModalDialogs.h"

namespace testsupport {

namespace {

std::string described(const QWidget& window) {
  std::string text = std::string(window.metaObject()->className()) + " \"" + window.windowTitle().toStdString() + "\"";
  if (auto* box = qobject_cast<const QMessageBox*>(&window)) text += ": " + box->text().toStdString();
  return text;
}

// Fails the test for every modal window that shows, then ends it.
class ShownModals : public QObject {
 public:
  using QObject::QObject;
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::Show || !watched->isWidgetType()) return false;
    auto* window = static_cast<QWidget*>(watched);
    auto* dialog = qobject_cast<QDialog*>(window);
    if (!window->isWindow() || (window->windowModality() == Qt::NonModal && !(dialog && dialog->isModal())))
      return false;
    ADD_FAILURE() << "a real modal window opened: " << described(*window);
    // Once shown: a dialog's own loop starts only after its show.
    QPointer<QWidget> shown(window);
    QTimer::singleShot(0, [shown] {
      if (!shown) return;
      if (auto* dialog = qobject_cast<QDialog*>(shown.data()))
        dialog->reject();
      else
        shown->close();
    });
    return false;
  }
};

}  // namespace

void installModalGuards() {
  ModalDialogs::setAnswerer([](QDialog& dialog) {
    ADD_FAILURE() << "a real modal dialog would open: " << described(dialog);
  });
  qApp->installEventFilter(new ShownModals(qApp));  // lives as long as the application
}

}  // namespace testsupport
