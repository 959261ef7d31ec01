/*
 * Gives module entries their icons, copies and archived form. All of them turn on the optional
 * root name: with one the entry asks BundleMain for the module's images, without one it falls
 * back.
 */
#include "actionmanager/BundleEntry.h"

#include "engine/modules/BundleMain.h"

OV_REGISTER_ARCHIVABLE(BundleEntry, 0, ObjMgrDirectory, ObjMgrEntry)

QImage BundleEntry::icon() {
  if (bundleClassName_) {
    QImage image = BundleMain::iconForClassRootName(*bundleClassName_);
    if (!image.isNull()) return image;
  }
  static const QImage unknown = resourceImage("UnknownModule");
  return unknown;
}

QImage BundleEntry::previewIcon() {
  return bundleClassName_ ? BundleMain::previewIconForClassRootName(*bundleClassName_) : QImage();
}

std::shared_ptr<ObjMgrEntry> BundleEntry::copy() {
  auto copy = ObjMgrDirectory::copy();
  if (auto bundle = std::dynamic_pointer_cast<BundleEntry>(copy)) bundle->bundleClassName_ = bundleClassName_;
  return copy;
}

void BundleEntry::encodeWithCoder(Archiver& coder) const {
  ObjMgrDirectory::encodeWithCoder(coder);
  // The string is written whether or not there is a name, so the layout stays fixed; the flag
  // tells initWithCoder, which reads in the same order, whether to keep it.
  coder.encodeBool(bundleClassName_.has_value());
  coder.encodeString(bundleClassName_.value_or(""));
}

bool BundleEntry::initWithCoder(Unarchiver& coder) {
  if (!ObjMgrDirectory::initWithCoder(coder)) return false;
  const bool hasName = coder.decodeBool();
  std::string name = coder.decodeString();
  if (coder.failed()) return false;
  bundleClassName_ = hasName ? std::optional<std::string>(std::move(name)) : std::nullopt;
  return true;
}
