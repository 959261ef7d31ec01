/*
 * Specializes DocElmEntry for selections: the overrides supply the extension, the icon and
 * readElement, which loads the document element from a file.
 */
#pragma once
// A saved selection (".ovmarquee" file).
#include "actionmanager/DocElmEntry.h"

class MarqueeEntry : public DocElmEntry {
 public:
  MarqueeEntry() = default;
  static void initialize();  // registers "ovmarquee"

  std::string fileExtension() const override { return "ovmarquee"; }
  QImage icon() override;

 protected:
  std::shared_ptr<GroupObject> readElement(const std::string& path) const override;
};
