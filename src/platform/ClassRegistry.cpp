/*
 * Keeps two maps under one mutex, name to class entry and type to name, which add() fills together
 * and the lookups read. Factories are handed out as copies and run after the lock is released, so
 * a constructor may use the registry itself without deadlock.
 */
#include "platform/ClassRegistry.h"

ClassRegistry& ClassRegistry::shared() {
  static ClassRegistry registry;
  return registry;
}

void ClassRegistry::add(const std::string& name, std::type_index type,
                        std::vector<std::pair<std::type_index, AnyFactory>> kinds) {
  std::lock_guard<std::mutex> guard(lock_);
  // A later registration under the same name replaces the earlier one, as a
  // module's class would shadow nothing else: names are unique in practice.
  byName_.insert_or_assign(name, Entry{type, std::move(kinds)});
  // A type added under two names is reported by the later one, though both names can still be
  // created.
  byType_.insert_or_assign(type, name);
}

ClassRegistry::AnyFactory ClassRegistry::factory(const std::string& name, std::type_index kind) const {
  std::lock_guard<std::mutex> guard(lock_);
  auto it = byName_.find(name);
  if (it == byName_.end()) return {};
  for (const auto& [k, f] : it->second.kinds)
    if (k == kind) return f;
  return {};
}

bool ClassRegistry::isRegistered(const std::string& name) const {
  std::lock_guard<std::mutex> guard(lock_);
  return byName_.count(name) != 0;
}

std::string ClassRegistry::nameForType(const std::type_info& type) const {
  std::lock_guard<std::mutex> guard(lock_);
  auto it = byType_.find(std::type_index(type));
  return it == byType_.end() ? std::string() : it->second;
}

std::vector<std::string> ClassRegistry::namesForKind(std::type_index kind) const {
  std::lock_guard<std::mutex> guard(lock_);
  std::vector<std::string> names;
  for (const auto& [name, entry] : byName_)
    for (const auto& k : entry.kinds)
      if (k.first == kind) {
        names.push_back(name);
        // One match is enough: a kind listed twice must not repeat the name.
        break;
      }
  return names;
}
