#pragma once
// The application's settings: one dictionary kept as property-list text in
// $XDG_CONFIG_HOME/Orvella3/Orvella3.plist (~/.config when unset).
//
// Every value is a property-list value; numbers and booleans are stored as
// strings ("12", "0.5", "YES"). A key that is missing, or holds something
// unreadable, reads as 0, NO or nil. Changes stay in memory until
// synchronize(). Safe to use from any thread.
#include "platform/PropertyList.h"

#include <mutex>
#include <optional>
#include <string>

class UserDefaults {
 public:
  static UserDefaults& standardUserDefaults();

  // Defaults kept in the given file (read now, if it exists).
  explicit UserDefaults(std::string path);

  PlistValue objectForKey(const std::string& key) const;
  std::optional<std::string> stringForKey(const std::string& key) const;
  int integerForKey(const std::string& key) const;
  float floatForKey(const std::string& key) const;
  double doubleForKey(const std::string& key) const;
  bool boolForKey(const std::string& key) const;
  bool hasKey(const std::string& key) const;

  void setObject(PlistValue value, const std::string& key);  // nil removes the key
  void setInteger(int value, const std::string& key);
  void setFloat(float value, const std::string& key);
  void setDouble(double value, const std::string& key);
  void setBool(bool value, const std::string& key);
  void setString(const std::string& value, const std::string& key);
  void removeObjectForKey(const std::string& key);

  // Writes pending changes; false when the file could not be written.
  bool synchronize();

  const std::string& path() const { return path_; }

 private:
  std::optional<std::string> storedString(const std::string& key) const;

  const std::string path_;
  mutable std::mutex lock_;
  PlistValue domain_;
  bool dirty_ = false;
};
