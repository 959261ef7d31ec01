#pragma once
// The position pane: the pointer's place over the active document window
// in document points and the colour under it (RGB or HSB with its html
// code, or CMYK) with a colour well. Holding Alternate freezes it. The
// pane turns mouse tracking on for the window it follows.
#include <QObject>
#include <QPointer>

#include "ui/inspectors/InspectorClient.h"

class DocView;
class HVColorWell;
class QButtonGroup;
class QLabel;
class QRadioButton;
struct Notification;

class Position : public QObject, public InspectorClient {
 public:
  static Position& sharedInstance();
  Position();

  QWidget* box() const { return box_; }
  QLabel* cx() const { return cx_; }
  QLabel* cy() const { return cy_; }
  QLabel* component(int i) const { return values_[i]; }  // c_, m_, y_, k_
  QLabel* componentTitle(int i) const { return titles_[i]; }
  QLabel* alpha() const { return alpha_; }
  HVColorWell* color() const { return color_; }
  QRadioButton* choice(int tag) const { return choices_[tag]; }

  // The percentage format: three integer digits, a point, one decimal.
  static QString percent(double value);

  // InspectorClient
  void update() override {}
  void activate() override;
  void deactivate() override;
  void registerWithInspector(InspectorSynchronizer* inspector) override;

  void update(const Notification& notification);
  void switchColorSpace();
  void mouseMoved();
  void clear();

 private:
  void follow(DocView* view);
  void setTitles(int code);

  QWidget* box_ = nullptr;
  QLabel* cx_ = nullptr;
  QLabel* cy_ = nullptr;
  QLabel* titles_[4] = {};
  QLabel* values_[4] = {};
  QLabel* alpha_ = nullptr;
  HVColorWell* color_ = nullptr;
  QButtonGroup* rgbhsb_ = nullptr;
  QRadioButton* choices_[2] = {};
  QPointer<QWidget> main_;  // the followed document window
  DocView* doc_ = nullptr;  // its view; checked against the open views
  bool lastSucc_ = true;
  bool hsb_ = false;
  int lastColorSpace_ = -1;
};
