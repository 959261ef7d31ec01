#pragma once
// The application's settings helpers: its own code and the preference
// panes read and store the user defaults, and fill Qt controls from them and
// back, through these. They are the kit's helpers (kit/HVDefaults.h) under
// the application's names, with one difference the panes rely on: a pop-up
// whose key was never stored starts on the item its "tag" property names.
//
// No defaults are registered: an absent key reads as 0, 0.0, nil or NO and
// leaves a control as it was made. Main thread only.
#include <optional>
#include <string>

class QAbstractButton;
class QButtonGroup;
class QComboBox;
class QLineEdit;

void registerInt(const std::string& key, int value);
void registerString(const std::string& key, const std::optional<std::string>& value);
void registerDouble(const std::string& key, double value);  // kept in single precision
void registerBool(const std::string& key, bool value);

int intForKey(const std::string& key);
double doubleForKey(const std::string& key);
std::optional<std::string> stringForKey(const std::string& key);
bool boolForKey(const std::string& key);

// From the stored value into the control; an absent key changes nothing
// (a pop-up then selects the item at its tag).
void initIntIn(const std::string& key, QLineEdit& control);
void initPopupIn(const std::string& key, QComboBox& popup);
void initTagIn(const std::string& key, QButtonGroup& matrix);
void initBoolIn(const std::string& key, QAbstractButton& button);
void initDoubleIn(const std::string& key, QLineEdit& control);
void initStringIn(const std::string& key, QLineEdit& control);

// From the control into the defaults; each answers what it stored.
int registerIntFrom(const std::string& key, QLineEdit& control);
int registerTagFrom(const std::string& key, QButtonGroup& matrix);
int registerPopupFrom(const std::string& key, QComboBox& popup);
bool registerBoolFrom(const std::string& key, QAbstractButton& button);
std::string registerStringFrom(const std::string& key, QLineEdit& control);
// Answers the control's value at full precision; the stored one is single.
double registerDoubleFrom(const std::string& key, QLineEdit& control);
