#pragma once
// The base of every module's principal class. A module says which
// operations it offers by their root names (a class-name root, optionally
// followed by ".A" for an action, ".M" for a modifier or ".X" for an
// extension) and describes them through string tables in its resources:
// "<Principal>DisplayNames", "<Principal>CategoryNames" and
// "<Principal>Localized".
//
// These are class-side operations: the host calls them on an instance made
// from ClassRegistry, which holds no state. A module registers its principal
// with OV_REGISTER_CLASS(Edge, BundleMain).
#include "platform/Bundle.h"

#include <QImage>

#include <optional>
#include <string>
#include <vector>

class BundleMain {
 public:
  using StringTable = Bundle::StringTable;

  virtual ~BundleMain() = default;

  // The module's root names, with their endings; the base offers none.
  virtual std::vector<std::string> bundleClassRootNames() const;

  // The root names without their endings, in the same order.
  std::vector<std::string> bundleClassStrippedNames() const;
  // One display-name entry ("Name.key") per stripped name: the table's
  // non-empty entry, else the stripped name itself.
  std::vector<std::string> bundleClassDisplayNames() const;
  // One category per stripped name ("" where the table has none); nil
  // without a category table.
  std::optional<std::vector<std::string>> bundleClassCategoryNames() const;

  // The localized-string table of the loaded module that holds the class
  // name as a stripped root name; nil when none does or it has no table
  // (a missing table is looked for again next time).
  static std::optional<StringTable> mainStringTableForClass(const std::string& className);
  std::optional<StringTable> mainStringTable() const;
  std::optional<std::string> localizedStringForKey(const std::string& key) const;

  // The icon and the default preview icon of the panel class root + "Interface".
  static QImage iconForClassRootName(const std::string& strippedName);
  static QImage previewIconForClassRootName(const std::string& strippedName);

  // The registered name of this class ("" when unregistered).
  std::string className() const;

  // A root name without its ending, and the ending ("" when there is none).
  static std::string strippedName(const std::string& rootName);
  static std::string rootNameEnding(const std::string& rootName);

  // The string table principal + suffix ("DisplayNames", "CategoryNames",
  // "Localized") in the bundle, cached by principal name and suffix; nil
  // when the file is missing or damaged.
  static std::optional<StringTable> tableForPrincipal(const Bundle& bundle, const std::string& principalName,
                                                      const std::string& suffix);
};
