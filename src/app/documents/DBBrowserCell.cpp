/*
 * Colours a browser row by its origin at the moment its text is set; a later setInDb does not
 * recolour it.
 */
#include "app/documents/DBBrowserCell.h"

#include <QApplication>
#include <QBrush>
#include <QPalette>

QColor DBBrowserCell::colorForSelf() const {
  if (!inDb_) return QColor(Qt::blue);
  return QApplication::palette().color(QPalette::Active, QPalette::Text);
}

void DBBrowserCell::setStringValue(const std::string& text) {
  setForeground(QBrush(colorForSelf()));
  setText(QString::fromStdString(text));
}
