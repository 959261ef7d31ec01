#pragma once
// The selection list of the objects pane.
#include "ui/inspectors/NestInspector.h"

class MarqueeSelIns : public NestInspector {
 public:
  MarqueeSelIns();

  void activate() override;
  // The whole selection tree removed, in one undo step; NO when it is empty.
  bool removeAllLayers();
  // Whether any of the objects is a real selection (no group).
  static bool containsMarqueeObject(const GroupObjectList& objects);

 protected:
  std::shared_ptr<GroupRoot> rootOf(Document* document) const override;
  const GroupObjectList& viewSelection(DocView* view) const override;
  const GroupObjectList& activeLayers(DocView* view) const override;
  std::shared_ptr<GroupRoot> makeGroup(GroupRoot* supergroup) const override;
  std::string newGroupName() const override { return localizedUi("NewMarqueeGroup"); }
  QString convertTitle() const override;
  void setSpecialAttributesToCell(NestCell& cell, GroupObject& object, DocView* context) override;
};
