/*
 * Forwards each call to the kit's helper of the matching name, first wrapping a Qt control in the
 * adapter the kit works with. The adapters live only for the call; the caller's control is what
 * gets read or filled. Two functions do more than forward: initPopupIn has its own rule for a key
 * that was never stored, and registerBoolFrom turns the kit's number into a bool.
 */
#include "app/shell/PreferencesDefaults.h"

#include "kit/HVDefaults.h"
#include "kit/HVQtControls.h"

void registerInt(const std::string& key, int value) { HVRegisterInt(key, value); }
void registerString(const std::string& key, const std::optional<std::string>& value) { HVRegisterString(key, value); }
void registerDouble(const std::string& key, double value) { HVRegisterDouble(key, value); }
void registerBool(const std::string& key, bool value) { HVRegisterBool(key, value); }

int intForKey(const std::string& key) { return HVIntForKey(key); }
double doubleForKey(const std::string& key) { return HVDoubleForKey(key); }
std::optional<std::string> stringForKey(const std::string& key) { return HVStringForKey(key); }
bool boolForKey(const std::string& key) { return HVBoolForKey(key); }

void initIntIn(const std::string& key, QLineEdit& control) {
  HVQtField field(control);
  HVInitIntIn(key, field);
}

void initPopupIn(const std::string& key, QComboBox& popup) {
  HVQtPopup adapter(popup);
  // A stored value wins over the tag. Without one, a tag of 2 in a pop-up of five items selects
  // index 2, the third item, while a tag of 7 is out of range and leaves the selection alone.
  if (HVStringForKey(key)) {
    HVInitPopupIn(key, adapter);
  } else if (adapter.tag() >= 0 && adapter.tag() < adapter.numberOfItems()) {
    adapter.selectItemAtIndex(adapter.tag());  // the tag serves as the default index
  }
}

void initTagIn(const std::string& key, QButtonGroup& matrix) {
  HVQtMatrix adapter(matrix);
  HVInitTagIn(key, adapter);
}

void initBoolIn(const std::string& key, QAbstractButton& button) {
  HVQtSwitch adapter(button);
  HVInitBoolIn(key, adapter);
}

void initDoubleIn(const std::string& key, QLineEdit& control) {
  HVQtField field(control);
  HVInitDoubleIn(key, field);
}

void initStringIn(const std::string& key, QLineEdit& control) {
  HVQtField field(control);
  HVInitStringIn(key, field);
}

int registerIntFrom(const std::string& key, QLineEdit& control) {
  // A temporary adapter is enough for reading a control back; the init functions name theirs
  // because the kit changes the control through it.
  return HVRegisterIntFrom(key, HVQtField(control));
}

int registerTagFrom(const std::string& key, QButtonGroup& matrix) {
  return HVRegisterTagFrom(key, HVQtMatrix(matrix));
}

int registerPopupFrom(const std::string& key, QComboBox& popup) {
  return HVRegisterPopupFrom(key, HVQtPopup(popup));
}

bool registerBoolFrom(const std::string& key, QAbstractButton& button) {
  return HVRegisterBoolFrom(key, HVQtSwitch(button)) != 0;
}

std::string registerStringFrom(const std::string& key, QLineEdit& control) {
  return HVRegisterStringFrom(key, HVQtField(control));
}

double registerDoubleFrom(const std::string& key, QLineEdit& control) {
  return HVRegisterDoubleFrom(key, HVQtField(control));
}
