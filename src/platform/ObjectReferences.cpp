/*
 * Turns shared objects into short text references and back, through one mutex-guarded table for
 * the process. Making a reference reuses the entry found by address if it still describes the same
 * object and type, and otherwise stores a weak pointer under a fresh id. Resolving checks the
 * token, parses the id and locks the weak pointer.
 */
#include "platform/ObjectReferences.h"

#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <random>
#include <unordered_map>

namespace ObjectReferences {
namespace {

struct Entry {
  std::weak_ptr<void> object;
  std::type_index type;
};

struct Table {
  std::mutex lock;
  uint64_t nextId = 1;
  std::unordered_map<uint64_t, Entry> byId;
  std::unordered_map<const void*, uint64_t> byAddress;
  size_t pruneAt = 64;

  // Forgets objects that have gone, so the table stays as large as the
  // number of referenced live objects (amortised over insertions).
  void prune() {
    for (auto it = byId.begin(); it != byId.end();) it = it->second.object.expired() ? byId.erase(it) : std::next(it);
    // Swept second: an address stays if its id survived the sweep above.
    for (auto it = byAddress.begin(); it != byAddress.end();)
      it = byId.count(it->second) ? std::next(it) : byAddress.erase(it);
    // With 100 entries left the next sweep comes at 200; with 32 or fewer it comes at 64.
    pruneAt = std::max<size_t>(64, 2 * byId.size());
  }
};

Table& table() {
  // Never deleted, so references still work while other statics are destroyed at exit.
  static Table* t = new Table;
  return *t;
}

// Names this process in its references: random, so that data another
// process wrote, even one with the same ids, names nothing here.
const std::string& processToken() {
  static const std::string token = [] {
    std::random_device device;
    uint64_t v = (static_cast<uint64_t>(device()) << 32) ^ device();
    v ^= static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    v ^= static_cast<uint64_t>(::getpid()) << 17;
    char buf[17];
    static const char kHex[] = "0123456789abcdef";
    // Filled from the last digit backwards, which keeps leading zeros and a fixed length of 16.
    for (int i = 15; i >= 0; --i, v >>= 4) buf[i] = kHex[v & 15];
    buf[16] = '\0';
    return std::string(buf);
  }();
  return token;
}

}  // namespace

std::string referenceFor(const std::shared_ptr<void>& object, std::type_index type) {
  if (!object) return std::string();
  Table& t = table();
  std::lock_guard<std::mutex> guard(t.lock);
  uint64_t id = 0;
  auto known = t.byAddress.find(object.get());
  if (known != t.byAddress.end()) {
    auto e = t.byId.find(known->second);
    // An address can be reused by a new object after the old one is freed, so a match counts only
    // if the weak pointer still locks to this very object.
    if (e != t.byId.end() && e->second.type == type && e->second.object.lock() == object) id = known->second;
  }
  if (!id) {
    if (t.byId.size() >= t.pruneAt) t.prune();
    id = t.nextId++;
    t.byId.emplace(id, Entry{object, type});
    t.byAddress[object.get()] = id;
  }
  return processToken() + ":" + std::to_string(id);
}

std::shared_ptr<void> objectFor(const std::string& reference, std::type_index type) {
  const std::string& token = processToken();
  // Demands at least one character after the colon.
  if (reference.size() <= token.size() + 1 || reference.compare(0, token.size(), token) != 0 ||
      reference[token.size()] != ':')
    return nullptr;
  const char* first = reference.data() + token.size() + 1;
  const char* last = reference.data() + reference.size();
  for (const char* c = first; c != last; ++c)
    if (*c < '0' || *c > '9') return nullptr;
  uint64_t id = 0;
  const auto res = std::from_chars(first, last, id);
  // An id too large for 64 bits fails here.
  if (res.ec != std::errc() || res.ptr != last) return nullptr;
  Table& t = table();
  std::lock_guard<std::mutex> guard(t.lock);
  auto e = t.byId.find(id);
  if (e == t.byId.end() || e->second.type != type) return nullptr;
  return e->second.object.lock();
}

}  // namespace ObjectReferences
