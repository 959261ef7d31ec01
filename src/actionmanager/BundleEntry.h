#pragma once
// A module entry, in memory only: with a root name a module leaf, without
// one a pseudo-folder (a new action that lists the loaded modules, one of
// its category folders, its folder of all modules). Never read from or
// written to disk.
#include <optional>

#include "actionmanager/ObjMgrDirectory.h"

class BundleEntry : public ObjMgrDirectory {
 public:
  BundleEntry() = default;

  void setBundleClassName(const std::optional<std::string>& rootName) { bundleClassName_ = rootName; }
  const std::optional<std::string>& bundleClassName() const { return bundleClassName_; }

  bool isLeaf() const override { return bundleClassName_.has_value(); }
  bool isDirectory() const override { return false; }
  bool hasPhysicalRepresentation() const override { return false; }
  // The module's icon, else "UnknownModule".
  QImage icon() override;
  // A leaf's module preview icon; nil for a pseudo-folder.
  QImage previewIcon() override;
  std::shared_ptr<ObjMgrEntry> copy() override;

  void encodeWithCoder(Archiver& coder) const override;
  bool initWithCoder(Unarchiver& coder) override;

 private:
  std::optional<std::string> bundleClassName_;
};
