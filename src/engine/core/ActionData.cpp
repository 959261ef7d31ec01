/*
 * Stores an action's shared settings as names and translates them to and from the integer tags
 * that Action works with. A getter reads the stored name, looks up its position in a table and,
 * for the name form, maps that position back to a name, so callers see only names the tables hold.
 * Setters write the given name unchecked; validation happens on reading. New data gets its
 * defaults in initEngineDataForRootName, while the other two factories fill an instance from a
 * description or a file.
 */
#include "engine/core/ActionData.h"

#include "platform/NumberText.h"

#include <cmath>

OV_REGISTER_ARCHIVABLE(ActionData, 0, EngineData)

const std::array<std::string, 3> boundsNames = {"Document", "Layer", "Marquee"};

namespace {

// A name's position is its tag, so the order is fixed: inserting an entry would shift the tags
// after it, and "Copy" must stay at 6 to match defaultCompositingTag.
const std::array<std::string, 12> kCompositingNames = {"Add",        "Sub",  "Mul",   "Brighter", "Darker", "Difference",
                                                       "Copy",       "SOver", "DOver", "SIn",      "SOut",   "DIn"};
// Action::initWithEngineData folds tags 3 to 5 onto 0 to 2, which relies on Cyan, Magenta and
// Yellow following Red, Green and Blue in the same order.
const std::array<std::string, 12> kFilteringNames = {"Red", "Green",         "Blue",       "Cyan",       "Magenta",    "Yellow",
                                                     "Hue", "HueSaturation", "Saturation", "Brightness", "Luminosity", "All"};

// The match is exact and case-sensitive: "SOver" gives 7, while "sover" gives the default.
template <size_t N>
int tagForName(const std::array<std::string, N>& names, std::string_view name, int defaultTag) {
  for (size_t i = 0; i < N; ++i)
    if (names[i] == name) return static_cast<int>(i);
  return defaultTag;
}

// A tag of -1 turns into a huge index and yields the default name. The default itself is not
// checked, so it must lie inside the table. The reference points into the table and outlives the
// call.
template <size_t N>
const std::string& nameForTag(const std::array<std::string, N>& names, int tag, int defaultTag) {
  // Compared as unsigned, so negative tags are out of the table too.
  const auto index = static_cast<unsigned>(tag);
  return names[index < N ? index : static_cast<unsigned>(defaultTag)];
}

}  // namespace

int ActionData::tagForCompositingNamed(std::string_view name) {
  return tagForName(kCompositingNames, name, defaultCompositingTag);
}
int ActionData::tagForFilteringNamed(std::string_view name) {
  return tagForName(kFilteringNames, name, defaultFilteringTag);
}
int ActionData::tagForBoundsTypeNamed(std::string_view name) {
  return tagForName(boundsNames, name, defaultBoundsTypeTag);
}
const std::string& ActionData::compositingNameForTag(int tag) {
  return nameForTag(kCompositingNames, tag, defaultCompositingTag);
}
const std::string& ActionData::filteringNameForTag(int tag) {
  return nameForTag(kFilteringNames, tag, defaultFilteringTag);
}
const std::string& ActionData::boundsTypeNameForTag(int tag) {
  return nameForTag(boundsNames, tag, defaultBoundsTypeTag);
}

// The copy is an ActionData again, which ActionEngine::initWithEngineData depends on when it casts
// the result back. A subclass with fields of its own has to override this, or they are cut off.
std::shared_ptr<EngineData> ActionData::copy() const { return std::make_shared<ActionData>(*this); }

// Only text is parsed; a value of another type counts as missing. The range is not limited here:
// Action clamps after scaling by 256.
double ActionData::intensity() const {
  PlistValue v = objectForKey(intensityKey);
  if (!v.isString()) return 1.0;
  const double value = NumberText::doubleValue(v.asString());
  return std::isfinite(value) ? value : 1.0;
}

void ActionData::setIntensity(double intensity) { setDouble(intensity, intensityKey); }

namespace {
// The stored name when it is a string, "" otherwise (which no table holds).
std::string storedName(const ActionData& data, const std::string& key) {
  PlistValue v = data.objectForKey(key);
  return v.isString() ? v.asString() : std::string();
}
}  // namespace

int ActionData::compositingTag() const { return tagForCompositingNamed(storedName(*this, compositingKey)); }
// Goes through the tag, so a stored name outside the table reads as "Copy" while the stored text
// stays as it was.
std::string ActionData::compositing() const { return compositingNameForTag(compositingTag()); }
void ActionData::setCompositing(const std::string& name) { setObject(PlistValue(name), compositingKey); }

int ActionData::filteringTag() const { return tagForFilteringNamed(storedName(*this, filteringKey)); }
std::string ActionData::filtering() const { return filteringNameForTag(filteringTag()); }
void ActionData::setFiltering(const std::string& name) { setObject(PlistValue(name), filteringKey); }

int ActionData::boundsTypeTag() const { return tagForBoundsTypeNamed(storedName(*this, boundsTypeKey)); }
std::string ActionData::boundsType() const { return boundsTypeNameForTag(boundsTypeTag()); }
void ActionData::setBoundsType(const std::string& name) {
  setObject(PlistValue(name), boundsTypeKey);
  touch();
}

// Two independent flags: setting one does not change the other.
bool ActionData::isMaskAction() const { return boolForKey("IsMaskAction"); }
void ActionData::setIsMaskAction(bool value) { setBool(value, "IsMaskAction"); }
bool ActionData::canDefineMask() const { return boolForKey("CanBeMaskAction"); }
void ActionData::setCanDefineMask(bool value) { setBool(value, "CanBeMaskAction"); }

// No bounds type is written here; if none gets stored by other means, boundsTypeTag falls back to
// "Marquee".
void ActionData::initEngineDataForRootName(const std::string& rootName) {
  EngineData::initEngineDataForRootName(rootName);
  setIntensity(1.0);
  setCompositing(compositingNameForTag(defaultCompositingTag));
  setFiltering(filteringNameForTag(defaultFilteringTag));
  // Once more, so that a module's own intensity, compositing or filter wins.
  applyPanelDefaults();
}

// The object is built first and filled afterwards because the initialiser is virtual, and a call
// from a base constructor would not reach this class's override.
std::shared_ptr<ActionData> ActionData::engineDataForRootName(const std::string& rootName) {
  auto data = std::make_shared<ActionData>();
  data->initEngineDataForRootName(rootName);
  return data;
}

std::shared_ptr<ActionData> ActionData::engineDataFromDescription(std::string_view text) {
  auto data = std::make_shared<ActionData>();
  data->initEngineDataFromDescription(text);
  return data;
}

// The pointer returned is never null, so it says nothing about what was read from the file.
std::shared_ptr<ActionData> ActionData::engineDataFromFile(const std::string& path) {
  auto data = std::make_shared<ActionData>();
  data->initEngineDataFromFile(path);
  return data;
}

void ActionData::dragAt(NSPoint, NSPoint, const QMouseEvent*) {}
