#pragma once
// The controller of one object list of the objects pane: the document's
// tree as rows (the root first, each group before its members), the rows
// selected as the active view selects, and the commands on the selected
// objects. LayerSelIns and MarqueeSelIns fill in which tree it shows.
#include <QObject>
#include <QString>

#include <memory>
#include <string>

#include "document/DocumentQuery.h"

class DocView;
class GroupRoot;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;

class NestInspector : public QObject {
 public:
  NestInspector();
  ~NestInspector() override;

  // The list with its group, ungroup and convert buttons.
  QWidget* box() const { return box_; }
  QTreeWidget* matrix() const { return matrix_; }
  QPushButton* groupButton() const { return group_; }
  QPushButton* ungroupButton() const { return ungroup_; }
  QPushButton* convertButton() const { return convert_; }

  void activate();
  void deactivate();
  void reloadWithContext(DocView* context);
  // Keeps the selection across a reload with the active view.
  void updateMainWindow();
  void setIsEnabled(bool enabled);

  // The active view, or nil.
  static DocView* activeView();
  GroupObjectList displayedList(DocView* view) const;
  GroupObjectList selectedObjects() const;
  std::shared_ptr<GroupRoot> selectedRoot() const;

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
  virtual std::shared_ptr<GroupRoot> makeGroup(GroupRoot* supergroup) const = 0;
  virtual std::string newGroupName() const = 0;
  virtual QString convertTitle() const = 0;
  void buildInterface(const QString& name);

 private:
  void selectionFromList();
  QWidget* box_ = nullptr;
  QTreeWidget* matrix_ = nullptr;
  QPushButton* group_ = nullptr;
  QPushButton* ungroup_ = nullptr;
  QPushButton* convert_ = nullptr;
  GroupObjectList rows_;  // one per row, in display order
  bool reloading_ = false;
};

std::string localizedUi(const std::string& key);
