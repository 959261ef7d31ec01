#pragma once
// The brush pane of the main inspector: the brush the brush and line
// tools paint with. An elliptic or rectangular brush of a width, height
// and soft edge, the pasteboard's image, or a brush file of the Brushes
// folder; an airbrush density; a switch that keeps the brush engine alive
// between strokes; saving the sized brush as a brush file. Its settings
// are kept in the user defaults when the application ends.
#include <QObject>

#include <memory>
#include <optional>
#include <string>

#include "ui/inspectors/InspectorClient.h"
#include "ui/tools/BrushSource.h"
#include "ui/tools/ToolPalette.h"

class BitmapShapeInspector;
class BrushIconMatrix;
class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QFileDialog;
class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;
class QStackedWidget;
class QWidget;
struct Notification;

class BrushInspector : public QObject, public InspectorClient, public BrushSource, public BrushPane {
 public:
  enum Kind { kElliptic = 0, kRectangular = 1, kPasteboard = 2, kBrushFile = 3 };

  static BrushInspector& sharedInstance();

  QWidget* bigInspector() const { return bigInspector_; }

  // InspectorClient
  void update() override;
  void activate() override;
  void deactivate() override;
  void registerWithInspector(InspectorSynchronizer* inspector) override;

  // What the tools ask (BrushSource, BrushPane). A new shape of the
  // current kind, with the airbrush density when airbrushing; nil when
  // there is none (no image on the pasteboard, no brush file chosen).
  std::unique_ptr<BrushShape> brushShape() override;
  bool isAirbrushMode() const override;
  void resetToResizableBrush() override;
  int brushWidth() const override;
  int brushHeight() const;
  int brushSmooth() const;

  int type() const { return type_; }
  void changeMode();
  void setSizeFromSlider();
  void setSizeFromText();
  void changeAirbrush();
  void persistent();
  void brushResized(const Notification& notification);
  void saveBrush();
  // The brush file of the sized brush; false when it could not be written.
  bool writeBrushFile(const std::string& path) const;
  void terminate();
  // The Brushes folder of the user's library.
  static std::string brushFolder();

  // The controls.
  QAbstractButton* modeButton(int kind) const;
  QLineEdit* widthField() const { return brushWT_; }
  QLineEdit* heightField() const { return brushHT_; }
  QLineEdit* smoothField() const { return brushST_; }
  QSlider* widthSlider() const { return brushWS_; }
  QSlider* heightSlider() const { return brushHS_; }
  QSlider* smoothSlider() const { return brushSS_; }
  QCheckBox* airSwitch() const { return airMode_; }
  QSlider* densitySlider() const { return density_; }
  QLabel* densityField() const { return densityField_; }
  QCheckBox* persistentSwitch() const { return persistent_; }
  QPushButton* saveButton() const { return save_; }
  QStackedWidget* inspector() const { return inspector_; }
  QWidget* brushView() const { return brushView_; }
  QWidget* pasteView() const { return pasteView_; }
  QWidget* fileView() const { return fileView_; }
  BrushIconMatrix* iconMatrix() const { return iconMatrix_; }
  BitmapShapeInspector* pasteBitmap() const { return pasteBitmap_; }
  BitmapShapeInspector* fileBitmap() const { return fileBitmap_; }
  QFileDialog* savePanel() const { return savePanel_; }

 private:
  BrushInspector();
  void buildInterface();
  void selectKind(int kind);
  double densityValue() const;
  void showDensity();

  QWidget* bigInspector_ = nullptr;
  QButtonGroup* brushMode_ = nullptr;
  QStackedWidget* inspector_ = nullptr;
  QWidget* brushView_ = nullptr;
  QWidget* pasteView_ = nullptr;
  QWidget* fileView_ = nullptr;
  QLineEdit* brushWT_ = nullptr;
  QLineEdit* brushHT_ = nullptr;
  QLineEdit* brushST_ = nullptr;
  QSlider* brushWS_ = nullptr;
  QSlider* brushHS_ = nullptr;
  QSlider* brushSS_ = nullptr;
  QCheckBox* airMode_ = nullptr;
  QSlider* density_ = nullptr;
  QLabel* densityField_ = nullptr;
  QCheckBox* persistent_ = nullptr;
  QPushButton* save_ = nullptr;
  BrushIconMatrix* iconMatrix_ = nullptr;
  BitmapShapeInspector* fileBitmap_ = nullptr;
  BitmapShapeInspector* pasteBitmap_ = nullptr;
  QFileDialog* savePanel_ = nullptr;
  int type_ = kElliptic;
  bool registered_ = false;
};
