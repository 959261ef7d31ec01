#pragma once
// Dictionaries keyed by integers. An integer key is stored as its decimal
// text; a lookup tries the number itself first (for key types that can hold
// a number) and then the text (for key types that can hold a string), so a
// dictionary with keys of either kind, such as
// std::map<std::variant<int, std::string>, V>, finds both. Works with any
// map of the std::map / std::unordered_map kind.
#include <concepts>
#include <string>
#include <utility>

template <class Map>
concept HVTextKeyed = std::constructible_from<typename Map::key_type, std::string>;

template <class Map>
concept HVNumberKeyed = std::constructible_from<typename Map::key_type, int>;

// The value under the key, nullptr when absent.
template <class Map>
  requires HVNumberKeyed<Map> || HVTextKeyed<Map>
auto objectForIntKey(Map& dictionary, int key) -> decltype(&dictionary.begin()->second) {
  using K = typename Map::key_type;
  if constexpr (HVNumberKeyed<Map>) {
    auto it = dictionary.find(K(key));
    if (it != dictionary.end()) return &it->second;
  }
  if constexpr (HVTextKeyed<Map>) {
    auto it = dictionary.find(K(std::to_string(key)));
    if (it != dictionary.end()) return &it->second;
  }
  return nullptr;
}

template <class Map>
  requires HVTextKeyed<Map>
void setObjectForIntKey(Map& dictionary, typename Map::mapped_type object, int key) {
  dictionary.insert_or_assign(typename Map::key_type(std::to_string(key)), std::move(object));
}

template <class Map>
  requires HVTextKeyed<Map>
void removeObjectForIntKey(Map& dictionary, int key) {
  dictionary.erase(typename Map::key_type(std::to_string(key)));
}
