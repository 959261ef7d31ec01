/*
 * Keeps an engine's settings in one property-list dictionary and converts it to and from text for
 * descriptions, files and archives. The typed setters store strings through setObject, and the
 * typed getters parse them back, answering a neutral value when the key is missing or holds
 * something other than a string. Loading a description or a file replaces the whole dictionary,
 * leaving it empty on failure, whereas a failed archive read reports false.
 */
#include "engine/core/EngineData.h"

#include "engine/core/ValueText.h"
#include "platform/NumberText.h"
#include "kit/HVColor.h"

#include <filesystem>
#include <fstream>

OV_REGISTER_ARCHIVABLE(EngineData, 0)

namespace {
PlistValue emptyDictionary() { return PlistValue(PlistValue::Dictionary{}); }
}  // namespace

EngineData::EngineData() : dict_(emptyDictionary()) {}

std::shared_ptr<EngineData> EngineData::copy() const { return std::make_shared<EngineData>(*this); }

void EngineData::setObject(const PlistValue& value, const std::string& key) {
  // A nil value leaves the old entry in place; removing one takes removeObjectForKey.
  if (value.isNil()) return;
  dict_.setObjectForKey(key, value);
}

PlistValue EngineData::objectForKey(const std::string& key) const { return dict_.objectForKey(key); }

void EngineData::removeObjectForKey(const std::string& key) { dict_.removeObjectForKey(key); }

bool EngineData::boolForKey(const std::string& key) const {
  PlistValue v = objectForKey(key);
  // Only the word "yes" in any letter case is true, so the strings "1" and "true" read as false.
  return v.isString() && valuetext::equalsIgnoringCase(v.asString(), "Yes");
}

void EngineData::setBool(bool value, const std::string& key) { setObject(PlistValue(value ? "Yes" : "No"), key); }

double EngineData::doubleForKey(const std::string& key) const {
  PlistValue v = objectForKey(key);
  return v.isString() ? NumberText::doubleValue(v.asString()) : 0.0;
}

void EngineData::setDouble(double value, const std::string& key) {
  setObject(PlistValue(NumberText::fixed(value, 16)), key);
}

int EngineData::intForKey(const std::string& key) const {
  PlistValue v = objectForKey(key);
  // A result of 0 can mean a stored zero, a missing key or a value that is not a string; callers
  // that must tell them apart need objectForKey.
  return v.isString() ? NumberText::intValue(v.asString()) : 0;
}

void EngineData::setInt(int value, const std::string& key) { setObject(PlistValue(std::to_string(value)), key); }

std::optional<Color> EngineData::colorForKey(const std::string& key) const {
  PlistValue v = objectForKey(key);
  if (!v.isString()) return std::nullopt;
  return colorFromKeyString(v.asString());
}

void EngineData::setColor(const Color& color, const std::string& key) { setObject(PlistValue(keyString(color)), key); }

void EngineData::touch() {
  dict_.setObjectForKey(dateKey, PlistValue(valuetext::dateDescription(std::chrono::system_clock::now())));
}

// Not const, because asking data without a date stamps it with the current time. A date entry that
// is present but unreadable as a string is left alone and gives no result.
std::optional<EngineData::Date> EngineData::lastModified() {
  PlistValue v = objectForKey(dateKey);
  if (v.isNil()) {
    touch();
    v = objectForKey(dateKey);
  }
  if (!v.isString()) return std::nullopt;
  return valuetext::dateFromDescription(v.asString());
}

void EngineData::setComment(const std::string& comment) { setObject(PlistValue(comment), commentKey); }

std::string EngineData::comment() const {
  PlistValue v = objectForKey(commentKey);
  return v.isString() ? v.asString() : std::string();
}

void EngineData::setTitle(const std::string& title) { setObject(PlistValue(title), titleKey); }

std::optional<std::string> EngineData::title() const {
  PlistValue v = objectForKey(titleKey);
  if (!v.isString()) return std::nullopt;
  return v.asString();
}

std::optional<std::string> EngineData::module() const {
  PlistValue v = objectForKey(moduleKey);
  if (!v.isString()) return std::nullopt;
  return v.asString();
}

std::string EngineData::description() const { return PropertyList::toText(dict_); }

void EngineData::setDescription(std::string_view text) {
  // Emptied before parsing, so text that fails to parse, or parses to something other than a
  // dictionary, leaves no old settings behind.
  dict_ = emptyDictionary();
  try {
    std::optional<PlistValue> parsed = PropertyList::fromText(text);
    if (parsed && parsed->isDictionary()) dict_ = std::move(*parsed);
  } catch (...) {
    // A parser failure counts as no result.
  }
}

bool EngineData::writeEngineDataToFile(const std::string& path) const { return PropertyList::writeFile(dict_, path); }

bool EngineData::isEqual(const EngineData& other) const {
  // Works on copies because keys are taken out before comparing. Two data sets that differ only in
  // modification date or browser path are therefore equal.
  PlistValue a = dict_, b = other.dict_;
  for (PlistValue* d : {&a, &b}) {
    d->removeObjectForKey(dateKey);
    d->removeObjectForKey("EnginePathInBrowser");
  }
  return a == b;
}

void EngineData::encodeWithCoder(Archiver& coder) const { coder.encodeString(PropertyList::toText(dict_)); }

bool EngineData::initWithCoder(Unarchiver& coder) {
  const std::string text = coder.decodeString();
  if (coder.failed()) return false;
  // The parsed value is checked before it is moved in, so the existing settings survive when this
  // returns false.
  std::optional<PlistValue> parsed = PropertyList::fromText(text);
  if (!parsed || !parsed->isDictionary()) return false;
  dict_ = std::move(*parsed);
  return true;
}

void EngineData::initEngineDataForRootName(const std::string& rootName) {
  // The module must be stored first: applyPanelDefaults derives the panel class from it. Other
  // entries already in the dictionary are kept unless the panel changes them.
  dict_.setObjectForKey(moduleKey, PlistValue(rootName));
  applyPanelDefaults();
}

void EngineData::initEngineDataFromFile(const std::string& path) {
  std::error_code ec;
  const auto size = std::filesystem::file_size(path, ec);
  // A file of exactly maxFileSize bytes is still accepted; a larger one, or one whose size cannot
  // be read, gives empty data.
  if (ec || size > maxFileSize) {
    setDescription("");
    return;
  }
  // Read at most one byte past the limit, so a file that grows meanwhile
  // cannot make us read without end.
  std::ifstream in(path, std::ios::binary);
  std::string text(static_cast<size_t>(size) + 1, '\0');
  if (in) in.read(text.data(), static_cast<std::streamsize>(text.size()));
  // Cuts the buffer to the bytes really read, which is none when the file did not open. If a file
  // measured at exactly the limit has grown, the extra byte takes the text over it and the text is
  // dropped.
  text.resize(static_cast<size_t>(in.gcount()));
  if (text.size() > maxFileSize) text.clear();
  setDescription(text);
}

std::shared_ptr<EngineData> EngineData::engineDataForRootName(const std::string& rootName) {
  auto data = std::make_shared<EngineData>();
  data->initEngineDataForRootName(rootName);
  return data;
}

std::shared_ptr<EngineData> EngineData::engineDataFromDescription(std::string_view text) {
  auto data = std::make_shared<EngineData>();
  data->initEngineDataFromDescription(text);
  return data;
}

// Never returns null: a file that cannot be read or parsed yields data without entries, so callers
// cannot detect the failure from the pointer.
std::shared_ptr<EngineData> EngineData::engineDataFromFile(const std::string& path) {
  auto data = std::make_shared<EngineData>();
  data->initEngineDataFromFile(path);
  return data;
}
