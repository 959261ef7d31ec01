#pragma once
// The layer list of the objects pane. It shows and sets the main layer
// (its name in red), and has the commands only layers have: clearing,
// turning layers into selections, copy of the main layer and cut.
#include "ui/inspectors/NestInspector.h"

class Layer;
class Pasteboard;

class LayerSelIns : public NestInspector {
 public:
  LayerSelIns();

  void activate() override;
  void autoselectNotified() override;
  void selectAtOffset(int row) override;
  void commandClickAtRow(int row) override;

  void clear();
  void convertToMarquee();
  void copyTo(Pasteboard& pasteboard);
  // Every selected object onto the pasteboard, then removed in one step.
  void cutTo(Pasteboard& pasteboard);

 protected:
  DocView* beginLayerEdit(GroupObjectList& selected) const;
  std::shared_ptr<GroupRoot> rootOf(Document* document) const override;
  const GroupObjectList& viewSelection(DocView* view) const override;
  const GroupObjectList& activeLayers(DocView* view) const override;
  std::shared_ptr<GroupRoot> makeGroup(GroupRoot* supergroup) const override;
  std::string newGroupName() const override { return localizedUi("NewLayerGroup"); }
  QString convertTitle() const override;
  void setSpecialAttributesToCell(NestCell& cell, GroupObject& object, DocView* context) override;

 private:
  const Layer* oldMain_ = nullptr;  // compared by identity only, never used
};
