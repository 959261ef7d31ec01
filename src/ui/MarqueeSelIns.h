/*
 * Binds NestInspector's list and commands to the marquee tree by overriding the hooks that pick
 * the root, the selection and the group type.
 */
#pragma once
// The selection list of the objects pane.
#include "ui/NestInspector.h"

class MarqueeSelIns : public NestInspector {
 public:
  MarqueeSelIns();

 protected:
  std::shared_ptr<GroupRoot> rootOf(Document* document) const override;
  const GroupObjectList& viewSelection(DocView* view) const override;
  std::shared_ptr<GroupRoot> makeGroup(GroupRoot* supergroup) const override;
  std::string newGroupName() const override { return localizedUi("NewMarqueeGroup"); }
  QString convertTitle() const override;
};
