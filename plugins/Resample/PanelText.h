#pragma once
// Small text helpers the Resample panels share.
#include <QDoubleValidator>
#include <QLineEdit>
#include <QLocale>
#include <QString>

#include <cstdio>
#include <string>

#include "platform/NumberText.h"

namespace resample {

inline QString formatted(const char* format, double value) {
  char text[64];
  std::snprintf(text, sizeof text, format, value);
  return QString::fromUtf8(text);
}

inline std::string textOf(const QLineEdit* field) { return field ? field->text().toStdString() : std::string(); }
inline double doubleOf(const QLineEdit* field) { return NumberText::doubleValue(textOf(field)); }

// A right-aligned number field of the panels.
inline QLineEdit* numberField(QWidget* parent, const char* name, int width = 90) {
  auto* field = new QLineEdit(parent);
  field->setObjectName(QString::fromUtf8(name));
  field->setAlignment(Qt::AlignRight);
  field->setMinimumWidth(width);
  return field;
}

// A field for a resolution or factor: plain decimal numbers from 0 up to the maximum.
inline QLineEdit* decimalField(QWidget* parent, const char* name, double maximum) {
  QLineEdit* field = numberField(parent, name);
  auto* numbers = new QDoubleValidator(0.0, maximum, 1, field);
  numbers->setLocale(QLocale::c());
  numbers->setNotation(QDoubleValidator::StandardNotation);
  field->setValidator(numbers);
  return field;
}

}  // namespace resample
