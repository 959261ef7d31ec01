/*
 * Loads module folders, locates the application's resources, and looks up files and localized
 * strings in either. Loaded modules sit in one registry keyed by canonical folder path, so two
 * spellings of a path share a bundle and a code address can be traced to its module. String
 * lookups go through pathForResource to the parser, and each bundle caches its parsed tables. One
 * mutex guards the registry, and each bundle has its own for its tables.
 */
#include "platform/Bundle.h"

#include <dlfcn.h>

#include <filesystem>
#include <system_error>

#ifndef ORVELLA_SHARE_RELATIVE
#define ORVELLA_SHARE_RELATIVE "../share/Orvella3"
#endif

namespace fs = std::filesystem;

namespace {

// A single path component: no separator, not "." or "..", no NUL.
bool isPlainName(const std::string& name) {
  // A NUL would cut the path short in C calls, so the file opened would not be the one named.
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
         name.find('\0') == std::string::npos;
}

// Compares whole components, so /a/bc is not inside /a/b as a string prefix test would say. Both
// paths must already be canonical.
bool isInside(const fs::path& child, const fs::path& folder) {
  auto c = child.begin();
  for (auto f = folder.begin(); f != folder.end(); ++f, ++c)
    if (c == child.end() || *c != *f) return false;
  return true;
}

std::mutex registryLock;
std::map<std::string, std::shared_ptr<Bundle>>& loadedBundles() {
  static std::map<std::string, std::shared_ptr<Bundle>> bundles;
  return bundles;
}

}  // namespace

Bundle::Bundle(std::string bundlePath, std::string resourcePath, PlistValue info)
    : bundlePath_(std::move(bundlePath)), resourcePath_(std::move(resourcePath)), info_(std::move(info)) {}

std::shared_ptr<Bundle> Bundle::bundleWithPath(const std::string& path) {
  std::error_code ec;
  fs::path folder = fs::canonical(path, ec);
  if (ec || !fs::is_directory(folder, ec)) return nullptr;
  const std::string key = folder.string();
  {
    // Held only for the lookup. The module's static initialisers run inside dlopen below and could
    // deadlock if they came back to the registry under this lock.
    std::lock_guard<std::mutex> guard(registryLock);
    auto it = loadedBundles().find(key);
    if (it != loadedBundles().end()) return it->second;
  }

  auto info = PropertyList::readFile((folder / "Info.plist").string());
  if (!info || !info->isDictionary()) return nullptr;
  PlistValue executable = info->objectForKey("NSExecutable");
  if (!executable.isString() || !isPlainName(executable.asString())) return nullptr;
  fs::path library = folder / (executable.asString() + ".so");
  if (!fs::is_regular_file(library, ec)) return nullptr;
  // Loaded for good: the module's classes stay registered while the program runs.
  if (!dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL)) return nullptr;

  std::shared_ptr<Bundle> bundle(new Bundle(key, (folder / "Resources").string(), std::move(*info)));
  std::lock_guard<std::mutex> guard(registryLock);
  // If another thread registered the folder meanwhile, try_emplace keeps its entry and both
  // callers get the same bundle.
  return loadedBundles().try_emplace(key, std::move(bundle)).first->second;
}

Bundle& Bundle::mainBundle() {
  static Bundle main = [] {
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    // With the default relative path, an executable in /opt/app/bin looks under /opt/app/share.
    fs::path share = (exe.parent_path() / ORVELLA_SHARE_RELATIVE).lexically_normal();
    fs::path resolved = fs::canonical(share, ec);
    std::string where = (ec ? share : resolved).string();
    return Bundle(where, where, PlistValue(PlistValue::Dictionary{}));
  }();
  return main;
}

std::shared_ptr<Bundle> Bundle::bundleContainingAddress(const void* address) {
  Dl_info info{};
  if (!address || !dladdr(address, &info) || !info.dli_fname) return nullptr;
  std::error_code ec;
  // Made canonical to match the registry's keys, since dladdr reports the path as the library was
  // loaded.
  const fs::path folder = fs::canonical(fs::path(info.dli_fname).parent_path(), ec);
  if (ec) return nullptr;
  // Bundles loaded modules are the only ones answered: no new loading here.
  std::lock_guard<std::mutex> guard(registryLock);
  auto it = loadedBundles().find(folder.string());
  return it == loadedBundles().end() ? nullptr : it->second;
}

std::string Bundle::principalClassName() const {
  PlistValue name = info_.objectForKey("NSPrincipalClass");
  return name.isString() ? name.asString() : std::string();
}

std::optional<std::string> Bundle::pathForResource(const std::string& name, const std::string& type) const {
  std::string file = type.empty() ? name : name + "." + type;
  if (name.empty() || !isPlainName(file) || (!type.empty() && !isPlainName(type))) return std::nullopt;
  std::error_code ec;
  fs::path candidate = fs::path(resourcePath_) / file;
  if (!fs::exists(candidate, ec)) return std::nullopt;
  // A link inside the folder must not lead out of it either.
  fs::path real = fs::canonical(candidate, ec);
  fs::path folder = fs::canonical(resourcePath_, ec);
  // If the candidate could not be resolved, real is empty and isInside refuses it, even though the
  // second call has reset ec.
  if (ec || !isInside(real, folder)) return std::nullopt;
  return candidate.string();
}

std::optional<Bundle::StringTable> Bundle::stringTable(const std::string& table) const {
  {
    std::lock_guard<std::mutex> guard(lock_);
    auto it = tables_.find(table);
    if (it != tables_.end()) return it->second;
  }
  auto path = pathForResource(table, "strings");
  if (!path) return std::nullopt;  // looked for again next time
  auto strings = PropertyList::readStringsFile(*path);
  if (!strings) return std::nullopt;
  std::lock_guard<std::mutex> guard(lock_);
  // The file is parsed without the lock, so two threads may both read it; the first table stored
  // wins and both get a copy of it.
  return tables_.try_emplace(table, std::move(*strings)).first->second;
}

std::string Bundle::localizedStringForKey(const std::string& key, const std::string& value,
                                          const std::string& table) const {
  auto strings = stringTable(table.empty() ? "Localizable" : table);
  if (strings) {
    auto it = strings->find(key);
    // A key whose text is empty answers that empty text; the fallback is for missing keys.
    if (it != strings->end()) return it->second;
  }
  return value.empty() ? key : value;
}
