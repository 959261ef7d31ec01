#include "kit/HVRefArcContainer.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <map>
#include <mutex>
#include <unordered_map>

namespace hvrefs {
namespace {

struct Entry {
  std::weak_ptr<void> object;
  std::type_index type;
};

// Ids are handed out once and never reused, so a stale reference can never
// name a newer object that happens to sit at the same address.
struct Table {
  std::mutex lock;
  int nextId = 1;
  std::map<int, Entry> byId;
  std::unordered_map<const void*, int> byAddress;
  size_t purgeAt = 64;

  void purgeDead() {
    for (auto it = byId.begin(); it != byId.end();) {
      if (it->second.object.expired()) it = byId.erase(it);
      else ++it;
    }
    for (auto it = byAddress.begin(); it != byAddress.end();) {
      if (!byId.count(it->second)) it = byAddress.erase(it);
      else ++it;
    }
    purgeAt = std::max<size_t>(64, byId.size() * 2);
  }
};

Table& table() {
  static Table* t = new Table;
  return *t;
}

}  // namespace

std::string referenceFor(const std::shared_ptr<void>& object, std::type_index type) {
  Table& t = table();
  std::lock_guard<std::mutex> hold(t.lock);
  auto known = t.byAddress.find(object.get());
  if (known != t.byAddress.end()) {
    auto e = t.byId.find(known->second);
    if (e != t.byId.end() && e->second.type == type && e->second.object.lock() == object)
      return std::to_string(known->second);
  }
  if (t.byId.size() >= t.purgeAt) t.purgeDead();
  while (t.byId.count(t.nextId)) t.nextId = t.nextId == std::numeric_limits<int>::max() ? 1 : t.nextId + 1;
  const int id = t.nextId;
  t.nextId = id == std::numeric_limits<int>::max() ? 1 : id + 1;  // ids stay "%d" text
  t.byId.emplace(id, Entry{object, type});
  t.byAddress[object.get()] = id;
  return std::to_string(id);
}

std::shared_ptr<void> objectForReference(const std::string& text, std::type_index type) {
  int id = 0;
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, id);
  if (ec != std::errc() || ptr != end || id <= 0) return nullptr;
  Table& t = table();
  std::lock_guard<std::mutex> hold(t.lock);
  auto e = t.byId.find(id);
  if (e == t.byId.end() || e->second.type != type) return nullptr;
  return e->second.object.lock();
}

}  // namespace hvrefs
