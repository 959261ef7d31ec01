#pragma once
// The layer list of the objects pane, with the commands only layers have:
// clearing, turning layers into selections, copy and cut of the main layer.
#include "ui/NestInspector.h"

class Pasteboard;

class LayerSelIns : public NestInspector {
 public:
  LayerSelIns();
  void clear();
  void convertToMarquee();
  void copyTo(Pasteboard& pasteboard);
  void cutTo(Pasteboard& pasteboard);

 protected:
  DocView* beginLayerEdit(GroupObjectList& selected) const;
  std::shared_ptr<GroupRoot> rootOf(Document* document) const override;
  const GroupObjectList& viewSelection(DocView* view) const override;
  std::shared_ptr<GroupRoot> makeGroup(GroupRoot* supergroup) const override;
  std::string newGroupName() const override { return localizedUi("NewLayerGroup"); }
  QString convertTitle() const override;
};
