#pragma once
// Shared by the application's tests: the settings helpers bound to the
// standard defaults, cleared of the keys a test names.
#include <QEventLoop>
#include <QTimer>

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

}  // namespace apptest
