#pragma once
// The layer pane: the facts of the active window's main layer (pixel size,
// memory, samples, colour space, ordering, compression, resolution) under
// the inherited position fields, with three edits: a typed position, a new
// resolution and the display switch (normal, faded, alpha mask). None of
// them is an undo step.
#include <string>

#include "ui/inspectors/GroupObjectInspector.h"
#include "ui/inspectors/InspectorClient.h"

class QButtonGroup;
class QGroupBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class Layer;

class LayerInspector : public GroupObjectInspector, public InspectorClient {
 public:
  static LayerInspector& sharedInstance();
  // A pane of its own; the novice pane lacks the display switch and the
  // ordering row.
  explicit LayerInspector(bool expert);

  // The localization keys of a colour-space name and a TIFF compression code.
  static const char* colorSpaceKey(const std::string& colorSpaceName);
  static const char* compressionKey(int code);

  QWidget* box() const { return insBox_; }
  QLabel* pixels() const { return pixels_; }
  QLabel* memory() const { return memory_; }
  QLabel* bps() const { return bps_; }
  QLabel* spp() const { return spp_; }
  QLabel* cspace() const { return cspace_; }
  QLabel* ordering() const { return ordering_; }
  QLabel* compression() const { return compression_; }
  QLineEdit* dpi() const { return dpi_; }
  QRadioButton* fadeCell(int tag) const { return fadeCells_[tag]; }
  QWidget* faded() const { return faded_; }
  QGroupBox* bottomGroup() const { return bottomGroup_; }

  // InspectorClient
  void update() override;
  void activate() override;
  void deactivate() override;
  void registerWithInspector(InspectorSynchronizer* inspector) override;

  GroupObjectList selectedTrueObjects() const override;
  void clearPane();
  void autoenablePane(bool enabled);
  bool isDocumentBusy() const;

  void newPosition();
  void newDpi();
  void fade();

 private:
  std::shared_ptr<Layer> mainLayer() const;
  bool enableFlag() const;

  QWidget* insBox_ = nullptr;
  QWidget* topMatrix_ = nullptr;
  QGroupBox* bottomGroup_ = nullptr;
  QLabel* pixels_ = nullptr;
  QLabel* memory_ = nullptr;
  QLabel* bps_ = nullptr;
  QLabel* spp_ = nullptr;
  QLabel* cspace_ = nullptr;
  QLabel* ordering_ = nullptr;
  QLabel* compression_ = nullptr;
  QLineEdit* dpi_ = nullptr;
  QWidget* faded_ = nullptr;
  QButtonGroup* fadeGroup_ = nullptr;
  QRadioButton* fadeCells_[3] = {};
  bool filling_ = false;
};
