/*
 * Sounds the beep under a QApplication and stays silent otherwise, as in a program without
 * widgets.
 */
#include "GeometrySupport.h"

#include <QApplication>

namespace geometry {

void beep() {
  if (qobject_cast<QApplication*>(QCoreApplication::instance())) QApplication::beep();
}

}  // namespace geometry
