/*
 * Keeps a mutex-guarded, process-wide table from nib file names to the functions that build
 * panels.
 */
#include "engine/modules/InterfaceNibs.h"

#include <map>
#include <mutex>

namespace {
std::mutex nibsLock;
// Local to the function, so a registration during static initialization finds the map built,
// whatever the order of files.
std::map<std::string, InterfaceNib>& nibs() {
  static std::map<std::string, InterfaceNib> registered;
  return registered;
}
}  // namespace

void registerInterfaceNib(const std::string& fileName, InterfaceNib nib) {
  std::lock_guard<std::mutex> guard(nibsLock);
  nibs().insert_or_assign(fileName, std::move(nib));
}

InterfaceNib interfaceNibNamed(const std::string& fileName) {
  std::lock_guard<std::mutex> guard(nibsLock);
  auto it = nibs().find(fileName);
  return it == nibs().end() ? InterfaceNib() : it->second;
}
