#pragma once
// An ordered map kept as two parallel arrays: entry i of allObjects() belongs
// to entry i of allKeys(). Keys are compared with ==, the same key may be
// present more than once and lookups find the earliest entry. Integer keys
// are stored as their decimal text (for key types made from a string).
//
// Both arrays live in the receiver's memory zone. Used by one thread at a
// time; callers that share it hold their own lock.
#include <concepts>
#include <string>
#include <utility>
#include <vector>

#include "kit/HVZoneAllocator.h"
#include "kit/HVZoned.h"

template <class Key, class Value>
class HVDoubleArray : public HVZoned {
 public:
  using KeyArray = std::vector<Key, HVZoneAllocator<Key>>;
  using ValueArray = std::vector<Value, HVZoneAllocator<Value>>;

  HVDoubleArray() : keys_(HVZoneAllocator<Key>(zone())), values_(HVZoneAllocator<Value>(zone())) {}
  HVDoubleArray(const HVDoubleArray&) = delete;
  HVDoubleArray& operator=(const HVDoubleArray&) = delete;

  // Appends; an entry with an equal key stays where it is.
  void setObject(Value value, const Key& key) {
    keys_.push_back(key);
    values_.push_back(std::move(value));
  }
  void setObjectForIntKey(Value value, int key)
    requires std::constructible_from<Key, std::string>
  {
    setObject(std::move(value), Key(std::to_string(key)));
  }

  // The value of the first entry with an equal key, nullptr when none.
  Value* objectForKey(const Key& key) {
    const size_t i = indexOf(key);
    return i < keys_.size() ? &values_[i] : nullptr;
  }
  const Value* objectForKey(const Key& key) const { return const_cast<HVDoubleArray*>(this)->objectForKey(key); }
  Value* objectForIntKey(int key)
    requires std::constructible_from<Key, std::string>
  {
    return objectForKey(Key(std::to_string(key)));
  }
  const Value* objectForIntKey(int key) const
    requires std::constructible_from<Key, std::string>
  {
    return objectForKey(Key(std::to_string(key)));
  }

  // Removes the first entry with an equal key; nothing when none.
  void removeObjectForKey(const Key& key) {
    const size_t i = indexOf(key);
    if (i >= keys_.size()) return;
    keys_.erase(keys_.begin() + std::ptrdiff_t(i));
    values_.erase(values_.begin() + std::ptrdiff_t(i));
  }
  void removeObjectForIntKey(int key)
    requires std::constructible_from<Key, std::string>
  {
    removeObjectForKey(Key(std::to_string(key)));
  }

  // The receiver's own arrays, in insertion order.
  const KeyArray& allKeys() const { return keys_; }
  const ValueArray& allObjects() const { return values_; }

  // Removes every entry.
  void empty() {
    keys_.clear();
    values_.clear();
  }

 private:
  size_t indexOf(const Key& key) const {
    size_t i = 0;
    while (i < keys_.size() && !(keys_[i] == key)) ++i;
    return i;
  }

  KeyArray keys_;
  ValueArray values_;
};
