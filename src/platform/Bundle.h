#pragma once
// A module folder (<Name>.ovmodule/ with Info.plist, <NSExecutable>.so and
// Resources/) or the application's own resources folder.
//
// Loading a module runs its static initialisers, which register its classes
// with ClassRegistry; the principal class is then made from its name there.
// Modules are never unloaded.
#include "platform/PropertyList.h"

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <typeinfo>

class Bundle {
 public:
  using StringTable = std::map<std::string, std::string>;

  // The module at the path, loaded; nil when the folder has no readable
  // Info.plist naming its library or the library cannot be loaded. The same
  // folder always answers the same bundle.
  static std::shared_ptr<Bundle> bundleWithPath(const std::string& path);

  // The application's resources: ../share/Orvella3 beside the executable's
  // folder. It has no library and no Info.plist.
  static Bundle& mainBundle();

  // The loaded module whose library holds the address (of a class's type
  // information, say); nil for the application's own code. With
  // bundleForClass this answers which module a registered class came from.
  static std::shared_ptr<Bundle> bundleContainingAddress(const void* address);
  // The module of the object's dynamic class, else the main bundle.
  template <class T>
  static const Bundle& bundleForClass(const T& object) {
    std::shared_ptr<Bundle> bundle = bundleContainingAddress(&typeid(object));
    return bundle ? *bundle : mainBundle();
  }

  const std::string& bundlePath() const { return bundlePath_; }
  const std::string& resourcePath() const { return resourcePath_; }
  const PlistValue& infoDictionary() const { return info_; }
  std::string principalClassName() const;  // "" when Info.plist names none

  // The file "<name>.<type>" (just "<name>" for an empty type) in the
  // resources folder, when it exists there; names that would reach outside
  // that folder answer nil.
  std::optional<std::string> pathForResource(const std::string& name, const std::string& type) const;

  // The string table Resources/<table>.strings, read once; nil when the
  // file is missing or damaged.
  std::optional<StringTable> stringTable(const std::string& table) const;

  // The key's text in the table ("Localizable" when empty); else `value`
  // when not empty; else the key itself.
  std::string localizedStringForKey(const std::string& key, const std::string& value = "",
                                    const std::string& table = "") const;

  Bundle(const Bundle&) = delete;
  Bundle& operator=(const Bundle&) = delete;

 private:
  Bundle(std::string bundlePath, std::string resourcePath, PlistValue info);

  const std::string bundlePath_;
  const std::string resourcePath_;
  const PlistValue info_;
  mutable std::mutex lock_;
  mutable std::map<std::string, StringTable> tables_;
};
