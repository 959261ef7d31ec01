#pragma once
// The accessors the settings helpers (kit/HVDefaults.h) use, over Qt's
// controls: a text field, a switch, a pop-up button and a radio matrix
// (a button group whose ids are the cells' tags).
#include <QAbstractButton>
#include <QButtonGroup>
#include <QComboBox>
#include <QLineEdit>

#include <string>

#include "platform/NumberText.h"

class HVQtField {
 public:
  explicit HVQtField(QLineEdit& field) : field_(field) {}
  int intValue() const { return NumberText::intValue(stringValue()); }
  void setIntValue(int value) { field_.setText(QString::number(value)); }
  double doubleValue() const { return NumberText::doubleValue(stringValue()); }
  // The shortest text that reads back to the value.
  void setDoubleValue(double value) { setStringValue(NumberText::shortest(value)); }
  std::string stringValue() const { return field_.text().toStdString(); }
  void setStringValue(const std::string& text) { field_.setText(QString::fromStdString(text)); }

 private:
  QLineEdit& field_;
};

class HVQtSwitch {
 public:
  explicit HVQtSwitch(QAbstractButton& button) : button_(button) {}
  int intValue() const { return button_.isChecked() ? 1 : 0; }
  void setState(int state) { button_.setChecked(state != 0); }

 private:
  QAbstractButton& button_;
};

class HVQtPopup {
 public:
  explicit HVQtPopup(QComboBox& popup) : popup_(popup) {}
  int indexOfSelectedItem() const { return popup_.currentIndex(); }
  void selectItemAtIndex(int index) { popup_.setCurrentIndex(index); }
  int numberOfItems() const { return popup_.count(); }
  // The pop-up's own tag (its "tag" property), 0 without one.
  int tag() const { return popup_.property("tag").toInt(); }

 private:
  QComboBox& popup_;
};

class HVQtMatrix {
 public:
  explicit HVQtMatrix(QButtonGroup& group) : group_(group) {}
  int selectedTag() const { return group_.checkedId(); }
  void selectCellWithTag(int tag) {
    if (QAbstractButton* cell = group_.button(tag)) cell->setChecked(true);
  }

 private:
  QButtonGroup& group_;
};
