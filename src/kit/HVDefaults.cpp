/*
 * Reads and writes settings through one process-wide pointer to the bound defaults. The storing
 * and reading helpers get it from defaultsFor, which gives null for a nil key or while nothing is
 * bound, and a null turns the call into a no-op or an empty answer. Colours travel as key strings
 * through the string functions.
 */
#include "kit/HVDefaults.h"

#include "platform/UserDefaults.h"

#include <atomic>

namespace {
// Not owned: a bound object must stay alive until another is bound. Each helper loads the pointer
// once, so its null test and its use see the same object.
std::atomic<UserDefaults*> boundDefaults{nullptr};

// The bound defaults when both they and the key exist.
UserDefaults* defaultsFor(const HVDefaultsKey& key) { return key ? boundDefaults.load() : nullptr; }
}  // namespace

void HVInitDefaults() { boundDefaults = &UserDefaults::standardUserDefaults(); }

void HVSetDefaults(UserDefaults* defaults) { boundDefaults = defaults; }

void HVFlushDefaults() {
  if (UserDefaults* d = boundDefaults.load()) d->synchronize();
}

void HVRegisterInt(const HVDefaultsKey& key, int value) {
  if (UserDefaults* d = defaultsFor(key)) d->setInteger(value, *key);
}

void HVRegisterBool(const HVDefaultsKey& key, bool value) {
  if (UserDefaults* d = defaultsFor(key)) d->setBool(value, *key);
}

void HVRegisterDouble(const HVDefaultsKey& key, double value) {
  // Narrowing turns 0.1 into about 0.1000000015, so a value read back may not equal the double
  // passed in.
  if (UserDefaults* d = defaultsFor(key)) d->setFloat(static_cast<float>(value), *key);
}

void HVRegisterString(const HVDefaultsKey& key, const std::optional<std::string>& value) {
  UserDefaults* d = defaultsFor(key);
  if (d && value) d->setString(*value, *key);
}

void HVRegisterColor(const HVDefaultsKey& key, const std::optional<Color>& color) {
  UserDefaults* d = defaultsFor(key);
  // The key string holds three decimals, so a component of 0.12345 is stored as 0.123.
  if (d && color) d->setString(keyString(*color), *key);
}

int HVIntForKey(const HVDefaultsKey& key) {
  UserDefaults* d = defaultsFor(key);
  return d ? d->integerForKey(*key) : 0;
}

bool HVBoolForKey(const HVDefaultsKey& key) {
  UserDefaults* d = defaultsFor(key);
  return d && d->boolForKey(*key);
}

double HVDoubleForKey(const HVDefaultsKey& key) {
  UserDefaults* d = defaultsFor(key);
  return d ? static_cast<double>(d->floatForKey(*key)) : 0.0;
}

std::optional<std::string> HVStringForKey(const HVDefaultsKey& key) {
  UserDefaults* d = defaultsFor(key);
  return d ? d->stringForKey(*key) : std::nullopt;
}

std::optional<Color> HVColorForKey(const HVDefaultsKey& key) {
  // Tested before the binding matters: a nil key gives the clear colour even while no defaults are
  // bound, when other keys give nil.
  if (!key) return Color::clearColor();
  return colorFromKeyString(HVStringForKey(key));
}

std::string HVMatrixCellKey(const std::string& base, int row, int column) {
  return base + "." + std::to_string(row) + "." + std::to_string(column);
}
