#pragma once
// The objects pane: the layer tree over the selection tree, each a list
// with its commands. The menus, the canvas's Delete key and Copy reach the
// commands through the singleton whether or not the pane is shown.
#include <QObject>

#include <optional>
#include <string>

#include "ui/inspectors/InspectorClient.h"

class LayerSelIns;
class MarqueeSelIns;
class Pasteboard;
class QComboBox;
class QSplitter;
class QWidget;
class DocView;

class SelectionInspector : public QObject, public InspectorClient {
 public:
  static SelectionInspector& sharedInstance();

  QWidget* box() const { return box_; }
  QSplitter* splitView() const { return splitView_; }
  LayerSelIns* layerInspector() const { return layerIns_; }
  MarqueeSelIns* marqueeInspector() const { return marqueeIns_; }

  // InspectorClient
  void update() override { forceRefresh(); }
  void activate() override;
  void deactivate() override;
  void registerWithInspector(InspectorSynchronizer* inspector) override;

  void forceRefresh();
  void forceRefreshWithContext(DocView* context);
  void setIsEnabled(bool enabled);

  void groupLayers();
  void groupMarquees();
  void ungroupLayers();
  void ungroupMarquees();
  bool removeSelectedLayers();
  bool removeSelectedMarquees();
  bool removeAllMarquees();
  void duplicateSelectedLayers();
  void duplicateSelectedMarquees();
  void convertLayersToMarquee();
  void clearLayer();
  void copyTo(Pasteboard& pasteboard);
  void cutTo(Pasteboard& pasteboard);
  bool canGroupLayers() const;
  bool canGroupMarquees() const;
  bool canUngroupLayers() const;
  bool canUngroupMarquees() const;
  bool hasLayerSelection() const;
  bool hasMarqueeSelection() const;
  // The application's menu tags of the pane's tests (11 to 16); nullopt
  // for any other tag.
  std::optional<bool> validateMenuTag(int tag) const;
  // A Layer or Selection menu command by its action name ("layerGroup",
  // "marqueeRemove", ...); false for a name that is not one.
  bool performMenuCommand(const std::string& name);

 private:
  SelectionInspector();
  void docBusyChanged(const void* document, bool busy);

  QWidget* box_ = nullptr;
  QSplitter* splitView_ = nullptr;
  QWidget* topPopup_ = nullptr;
  LayerSelIns* layerIns_ = nullptr;
  MarqueeSelIns* marqueeIns_ = nullptr;
};
