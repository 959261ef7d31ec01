#pragma once
// A slider taken as a user takes it: its window activated, a click on its
// handle (which gives the focus and moves nothing), and then keys go to
// whatever QApplication says has the focus.
#include <QApplication>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>
#include <gtest/gtest.h>

namespace testsupport {

inline ::testing::AssertionResult takeSlider(QSlider* slider) {
  QWidget* window = slider->window();
  window->show();
  window->raise();
  window->activateWindow();
  // The window system's word and the application's: a panel hidden a moment
  // ago may still count as the active window.
  if (!QTest::qWaitFor([window] { return QApplication::activeWindow() == window; }, 2000))
    return ::testing::AssertionFailure() << "the window is not active";
  QStyleOptionSlider option;
  option.initFrom(slider);
  option.orientation = slider->orientation();
  option.minimum = slider->minimum();
  option.maximum = slider->maximum();
  option.sliderPosition = option.sliderValue = slider->value();
  option.subControls = QStyle::SC_All;
  const QRect handle = slider->style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, slider);
  QTest::mouseClick(slider, Qt::LeftButton, {}, handle.center());
  if (QApplication::focusWidget() != slider)
    return ::testing::AssertionFailure() << "the click left the focus elsewhere: "
                                         << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "none")
                                         << " in " << (QApplication::activeWindow() ? QApplication::activeWindow()->metaObject()->className() : "no window")
                                         << ", slider enabled " << slider->isEnabled() << " visible " << slider->isVisible();
  return ::testing::AssertionSuccess();
}

// A key as the keyboard delivers it: to the focus widget.
inline void typeToFocus(Qt::Key key) { QTest::keyClick(QApplication::focusWidget(), key); }

}  // namespace testsupport
