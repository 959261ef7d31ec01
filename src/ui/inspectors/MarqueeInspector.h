#pragma once
// The marquee pane: geometry, outline width, soft edge, intensity, area or
// outline mode and combine type of the selected marquees, with a sub-pane
// for the shape kind (text spacing, corner radius, star). Its controls are
// also the style every new marquee gets, shown or not. No edit here is an
// undo step.
#include "ui/inspectors/GroupObjectInspector.h"
#include "ui/inspectors/InspectorClient.h"

class Marquee;
class QButtonGroup;
class QLineEdit;
class QRadioButton;
class QSlider;
class QStackedWidget;

class MarqueeInspector : public GroupObjectInspector, public InspectorClient {
 public:
  static MarqueeInspector& sharedInstance();
  MarqueeInspector();

  // Sub-panes by kind.
  enum Box { kEmptyBox, kTextBox, kRectBox, kStarBox };

  QWidget* box() const { return insBox_; }
  QLineEdit* outlineText() const { return outlineText_; }
  QSlider* outlineSlider() const { return outlineSlider_; }
  QLineEdit* smoothText() const { return smoothText_; }
  QSlider* smoothSlider() const { return smoothSlider_; }
  QSlider* intSlider() const { return intSlider_; }
  QLineEdit* intText() const { return intText_; }
  QRadioButton* areaCell(int tag) const { return areaCells_[tag]; }
  QRadioButton* unionCell(int tag) const { return unionCells_[tag]; }
  QRadioButton* typeCell(int tag) const { return typeCells_[tag]; }
  QStackedWidget* subinspector() const { return subinspector_; }
  QStackedWidget* typeInspector() const { return typeInspector_; }
  QLineEdit* spacingText() const { return textSpacingText_; }
  QLineEdit* cornerText() const { return rectCornerText_; }
  QLineEdit* starText() const { return starText_; }
  QLineEdit* starRText() const { return starRText_; }
  QSlider* starRSlider() const { return starRSlider_; }

  // InspectorClient
  void update() override;
  void activate() override;
  void deactivate() override;
  void registerWithInspector(InspectorSynchronizer* inspector) override;

  GroupObjectList selectedTrueObjects() const override { return selectedTrueMarquees(); }
  GroupObjectList selectedTrueMarquees() const;
  static bool containsMarqueeObject(const GroupObjectList& objects);
  void modifySelectionAccordingToSettings(Marquee& marquee) const;
  void disable();
  void enableForSelections(const GroupObjectList& objects);

  // Actions; the value comes from the control that sent it.
  void setOutline(double points);
  void setSmooth(double points);
  void setIntensity(int percent);
  void setIsOutline(int tag);
  void type(int tag);
  void spacingChanged(double points);
  void roundingChanged(double radius);
  void starNumberChanged(int vertices);
  void starRadiusChanged(double radius);
  void marqueeTypeChanged(int tag);

 private:
  template <typename Apply> void arrange(Apply apply);
  void setControlsEnabled(bool enabled);
  int checkedTag(QButtonGroup* group) const;

  QWidget* insBox_ = nullptr;
  QLineEdit* outlineText_ = nullptr;
  QSlider* outlineSlider_ = nullptr;
  QLineEdit* smoothText_ = nullptr;
  QSlider* smoothSlider_ = nullptr;
  QSlider* intSlider_ = nullptr;
  QLineEdit* intText_ = nullptr;
  QButtonGroup* areaMode_ = nullptr;
  QRadioButton* areaCells_[2] = {};
  QButtonGroup* unionSwitch_ = nullptr;
  QRadioButton* unionCells_[3] = {};
  QStackedWidget* subinspector_ = nullptr;
  QStackedWidget* typeInspector_ = nullptr;  // page 0 empty, page 1 the shape switch
  QButtonGroup* typeMatrix_ = nullptr;
  QRadioButton* typeCells_[3] = {};
  QLineEdit* textSpacingText_ = nullptr;
  QSlider* textSpacingSlider_ = nullptr;
  QLineEdit* rectCornerText_ = nullptr;
  QSlider* rectCornerSlider_ = nullptr;
  QSlider* starSlider_ = nullptr;
  QLineEdit* starText_ = nullptr;
  QSlider* starRSlider_ = nullptr;
  QLineEdit* starRText_ = nullptr;
  bool filling_ = false;
};
