/*
 * Specializes DocElmEntry through three overrides: the extension, the icon and readElement, which
 * turns a file into the document element.
 */
#pragma once
// A saved layer (".ovlayer" file).
#include "actionmanager/DocElmEntry.h"

class LayerEntry : public DocElmEntry {
 public:
  LayerEntry() = default;
  static void initialize();  // registers "ovlayer"

  std::string fileExtension() const override { return "ovlayer"; }
  QImage icon() override;

 protected:
  std::shared_ptr<GroupObject> readElement(const std::string& path) const override;
};
