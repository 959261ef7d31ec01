#pragma once
// Shared by the application's tests: the settings helpers bound to the
// standard defaults, cleared of the keys a test names, and the modal alert
// answered by a click on one of its buttons, as a user would.
#include <QAbstractButton>
#include <QApplication>
#include <QEventLoop>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <string>

#include "kit/HVDefaults.h"
#include "platform/UserDefaults.h"

namespace apptest {

// Runs the event loop for a while, blocking between events as the
// application does (idle notifications need that; QTest::qWait never blocks).
inline void runLoop(int ms) {
  QEventLoop loop;
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  loop.exec();
}

inline void freshDefaults(std::initializer_list<const char*> keys) {
  HVInitDefaults();
  for (const char* key : keys) UserDefaults::standardUserDefaults().removeObjectForKey(key);
}

// Once the next alert is up, records its texts and clicks the button with
// the title; the alert must come within a few seconds.
struct AlertAnswer {
  QString title, text;
  bool shown = false;
};

inline void answerNextAlert(const QString& button, AlertAnswer& seen, int tries = 100) {
  QTimer::singleShot(20, [button, &seen, tries] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box) {
      if (tries > 0) answerNextAlert(button, seen, tries - 1);
      return;
    }
    seen.shown = true;
    seen.title = box->windowTitle();
    seen.text = box->text();
    for (QAbstractButton* candidate : box->buttons()) {
      if (candidate->text() == button) return QTest::mouseClick(candidate, Qt::LeftButton);
    }
    ADD_FAILURE() << "the alert has no button " << button.toStdString();
    box->reject();
  });
}

}  // namespace apptest
