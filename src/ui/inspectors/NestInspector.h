#pragma once
// The controller of one object list of the objects pane: the document's
// tree as rows (the root first, each group before its members), the rows
// highlighted as the active view selects, the row actions the list's
// clicks send, and the commands on the selected objects. LayerSelIns and
// MarqueeSelIns fill in which tree it shows.
#include <QObject>
#include <QString>

#include <memory>
#include <optional>
#include <string>

#include "document/documents/DocumentQuery.h"

class DocView;
class GroupRoot;
class NestCell;
class NestMatrix;
class QPushButton;
class QScrollArea;
class QWidget;

class NestInspector : public QObject {
 public:
  NestInspector();
  ~NestInspector() override;

  // The list with its group, ungroup and convert buttons.
  QWidget* box() const { return box_; }
  NestMatrix* matrix() const { return matrix_; }
  QScrollArea* scroll() const { return scroll_; }
  QPushButton* groupButton() const { return group_; }
  QPushButton* ungroupButton() const { return ungroup_; }
  QPushButton* convertButton() const { return convert_; }

  virtual void activate();
  void deactivate();
  virtual void update() {}
  void reloadWithContext(DocView* context);
  // Keeps the selection across a reload with the active view.
  void updateMainWindow();
  void setIsEnabled(bool enabled);

  // The active view, or nil.
  static DocView* activeView();
  // The view as its document holds it, for a pasteboard context; nil
  // when the document no longer lists it.
  static std::shared_ptr<DocumentQuery> sharedContext(DocView* view);
  GroupObjectList displayedList(DocView* view) const;
  GroupObjectList displayedLayerList() const { return displayedList(activeView()); }
  // The displayed objects the active view has selected, in display order.
  GroupObjectList selectedObjects() const;
  std::shared_ptr<GroupRoot> selectedRoot() const;
  void selectLayers(const GroupObjectList& objects);
  void autoselect();
  // "LayerSelect": the highlight follows the view.
  virtual void autoselectNotified();

  // Row actions, sent by the list.
  virtual void selectAtOffset(int row);
  void toggleAtOffset(int row, bool on);
  void makeExclusiveAtOffset(int row);
  void cycleActivationAtOffset(int row);
  virtual void commandClickAtRow(int /*row*/) {}
  void selectLayer();
  void editName();
  // A rename ended: one undo step, the document edited.
  void cellRenamedTo(NestCell& cell, const QString& name);

  void group();
  void ungroup();
  bool removeSelectedLayers();
  bool duplicateSelectedLayers();
  bool canGroup() const;
  bool canUngroup() const;
  bool hasSelection() const;
  void enableButtons();
  bool isDocumentBusy() const;
  // Menu validation by tag; nullopt keeps the item's state.
  std::optional<bool> validateMenuItem(int tag) const;

 protected:
  virtual std::shared_ptr<GroupRoot> rootOf(Document* document) const = 0;
  virtual const GroupObjectList& viewSelection(DocView* view) const = 0;
  virtual const GroupObjectList& activeLayers(DocView* view) const = 0;
  virtual std::shared_ptr<GroupRoot> makeGroup(GroupRoot* supergroup) const = 0;
  virtual std::string newGroupName() const = 0;
  virtual QString convertTitle() const = 0;
  virtual void setSpecialAttributesToCell(NestCell& /*cell*/, GroupObject& /*object*/, DocView* /*context*/) {}
  // Lays the list out; the matrix is the subclass's kind.
  void buildInterface(const QString& name, NestMatrix* matrix);
  std::shared_ptr<GroupObject> objectAtRow(int row) const;

 private:
  QWidget* box_ = nullptr;
  NestMatrix* matrix_ = nullptr;
  QScrollArea* scroll_ = nullptr;
  QPushButton* group_ = nullptr;
  QPushButton* ungroup_ = nullptr;
  QPushButton* convert_ = nullptr;
};

std::string localizedUi(const std::string& key);
// The same as a Qt string, for labels and pane titles.
QString localizedUiText(const char* key);
// The open document view a notification names by itself or its window;
// null for anything else.
DocView* viewNamedBy(const void* object);
