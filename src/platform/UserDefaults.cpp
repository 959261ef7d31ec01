/*
 * Holds the settings in one in-memory dictionary, loaded when the object is constructed and
 * written back by synchronize(). Typed getters parse the text that storedString() finds; typed
 * setters turn their value into text and pass it to setObject(), which marks the dictionary as
 * changed. One mutex guards the dictionary and the dirty flag. It is not recursive, so code
 * holding it must not call another method that locks it.
 */
#include "platform/UserDefaults.h"

#include "platform/BaseFolders.h"
#include "platform/NumberText.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace {

std::string standardPath() {
  return (std::filesystem::path(baseFolder("XDG_CONFIG_HOME", ".config")) / "Orvella3" / "Orvella3.plist").string();
}

}  // namespace

UserDefaults& UserDefaults::standardUserDefaults() {
  // Built on the first call, by one thread while others wait, so the file is read once.
  static UserDefaults defaults(standardPath());
  return defaults;
}

UserDefaults::UserDefaults(std::string path) : path_(std::move(path)), domain_(PlistValue::Dictionary{}) {
  // A damaged or foreign file counts as no settings at all.
  auto stored = PropertyList::readFile(path_);
  // Either way domain_ holds a dictionary, which the asDictionary() calls below rely on.
  if (stored && stored->isDictionary()) domain_ = std::move(*stored);
}

PlistValue UserDefaults::objectForKey(const std::string& key) const {
  std::lock_guard<std::mutex> guard(lock_);
  return domain_.objectForKey(key);
}

std::optional<std::string> UserDefaults::storedString(const std::string& key) const {
  std::lock_guard<std::mutex> guard(lock_);
  const auto& d = domain_.asDictionary();
  auto it = d.find(key);
  // A value of another type counts as missing, so integerForKey() gives 0 for it.
  if (it == d.end() || !it->second.isString()) return std::nullopt;
  return it->second.asString();
}

std::optional<std::string> UserDefaults::stringForKey(const std::string& key) const { return storedString(key); }

int UserDefaults::integerForKey(const std::string& key) const {
  auto s = storedString(key);
  return s ? NumberText::intValue(*s) : 0;
}

float UserDefaults::floatForKey(const std::string& key) const {
  auto s = storedString(key);
  return s ? NumberText::floatValue(*s) : 0.0f;
}

double UserDefaults::doubleForKey(const std::string& key) const {
  auto s = storedString(key);
  return s ? NumberText::doubleValue(*s) : 0.0;
}

bool UserDefaults::boolForKey(const std::string& key) const {
  auto s = storedString(key);
  return s && NumberText::boolValue(*s);
}

bool UserDefaults::hasKey(const std::string& key) const {
  std::lock_guard<std::mutex> guard(lock_);
  return domain_.asDictionary().count(key) != 0;
}

void UserDefaults::setObject(PlistValue value, const std::string& key) {
  std::lock_guard<std::mutex> guard(lock_);
  // Removing an absent key changes nothing, so it gives synchronize() no reason to write.
  if (value.isNil() && !domain_.asDictionary().count(key)) return;
  domain_.setObjectForKey(key, std::move(value));
  dirty_ = true;
}

void UserDefaults::setInteger(int value, const std::string& key) { setObject(PlistValue(std::to_string(value)), key); }
void UserDefaults::setFloat(float value, const std::string& key) { setObject(PlistValue(NumberText::shortest(value)), key); }
void UserDefaults::setDouble(double value, const std::string& key) {
  setObject(PlistValue(NumberText::shortest(value)), key);
}
void UserDefaults::setBool(bool value, const std::string& key) { setObject(PlistValue(value ? "YES" : "NO"), key); }
void UserDefaults::setString(const std::string& value, const std::string& key) { setObject(PlistValue(value), key); }
void UserDefaults::removeObjectForKey(const std::string& key) { setObject(PlistValue(), key); }

bool UserDefaults::synchronize() {
  std::lock_guard<std::mutex> guard(lock_);
  if (!dirty_) return true;
  std::error_code ec;
  // Passing ec keeps this from throwing; the write below decides the result.
  std::filesystem::create_directories(std::filesystem::path(path_).parent_path(), ec);
  if (!PropertyList::writeFile(domain_, path_)) return false;
  // Cleared only after a successful write, so the next call retries a failed one. The lock is held
  // throughout, so no change slips in unsaved.
  dirty_ = false;
  return true;
}
