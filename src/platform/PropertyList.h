#pragma once
// Property-list values and their old-style (OpenStep) text form:
//   { key = value; }   ( a, b )   "quoted"   bare   <0a1b2c>
// Numbers and booleans live in property lists as strings.
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

class PlistValue {
 public:
  using Array = std::vector<PlistValue>;
  using Dictionary = std::map<std::string, PlistValue>;
  using Data = std::vector<uint8_t>;
  enum class Type { Nil, String, Data, Array, Dictionary };

  PlistValue() = default;  // nil
  PlistValue(std::string s);
  PlistValue(const char* s);  // nullptr gives nil
  PlistValue(Data bytes);
  PlistValue(Array items);
  PlistValue(Dictionary entries);

  Type type() const { return static_cast<Type>(v_.index()); }
  bool isNil() const { return type() == Type::Nil; }
  bool isString() const { return type() == Type::String; }
  bool isData() const { return type() == Type::Data; }
  bool isArray() const { return type() == Type::Array; }
  bool isDictionary() const { return type() == Type::Dictionary; }

  // The value of the kind asked for, or an empty one for any other kind.
  const std::string& asString() const;
  const Data& asData() const;
  const Array& asArray() const;
  const Dictionary& asDictionary() const;

  // Dictionaries. A nil value becomes an empty dictionary on the first set;
  // setting nil removes the key (a nil value is never stored). Setting on a
  // value of another kind does nothing.
  PlistValue objectForKey(const std::string& key) const;
  void setObjectForKey(const std::string& key, PlistValue value);
  void removeObjectForKey(const std::string& key);

  // Arrays. A nil value becomes an empty array on the first add; nil items
  // are not added.
  PlistValue objectAtIndex(size_t index) const;  // nil when out of range
  void addObject(PlistValue value);

  // Entries of an array or dictionary; 0 for other kinds.
  size_t count() const;

  bool operator==(const PlistValue& other) const;
  bool operator!=(const PlistValue& other) const { return !(*this == other); }

 private:
  // Containers are shared between copies and copied on the first change,
  // so passing dictionaries around by value stays cheap.
  using Storage = std::variant<std::monostate, std::string, Data, std::shared_ptr<Array>,
                               std::shared_ptr<Dictionary>>;
  Array& mutableArray();
  Dictionary& mutableDictionary();
  Storage v_;
};

namespace PropertyList {

// Nesting deeper than this is refused as damaged text.
inline constexpr int kMaxDepth = 512;

// One value, with nothing but white space and comments around it, or the
// entries of a dictionary without its outer braces (`key = value;` to the
// end, as class descriptions are written); nil for anything else. Text
// in UTF-16 behind a byte-order mark reads too (an odd byte count is nil);
// so does every reader below.
std::optional<PlistValue> fromText(std::string_view text);

// Text that fromText reads back to an equal value. Nil items of containers
// are left out; a nil value gives the empty text.
std::string toText(const PlistValue& value);

// A file's value, or nil when it cannot be read or does not parse.
std::optional<PlistValue> readFile(const std::string& path);

// Writes the text through a temporary file beside the target that replaces
// it only when complete.
bool writeFile(const PlistValue& value, const std::string& path);

// A string table: `"key" = "value";` entries, `"key";` standing for
// `"key" = "key";`. Nil for damaged text or values that are not strings.
std::optional<std::map<std::string, std::string>> stringsFromText(std::string_view text);

// A string table file; nil when it cannot be read or does not parse.
std::optional<std::map<std::string, std::string>> readStringsFile(const std::string& path);

}  // namespace PropertyList
