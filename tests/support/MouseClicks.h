#pragma once
// A double click as the window system delivers it: a click, then the second
// press as a double-click event and its release. QTest's own double click
// sends the double-click event alone and leaves the button down for every
// test after it. For binaries that link Qt Test.
#include <QTest>

namespace testsupport {

inline void doubleClick(QWidget* widget, QPoint at, Qt::KeyboardModifiers mods = {}) {
  QTest::mouseClick(widget, Qt::LeftButton, mods, at);
  QTest::mouseDClick(widget, Qt::LeftButton, mods, at);
  QTest::mouseRelease(widget, Qt::LeftButton, mods, at);
}

}  // namespace testsupport
