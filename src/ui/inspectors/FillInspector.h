#pragma once
// The fill pane: the magic-wand fill's lower and upper tolerances for hue,
// saturation, brightness and alpha, in percent, set with four range
// sliders. The fill tool reads them for every fill marquee; they are kept
// in the user defaults as soon as they change.
#include <QObject>

#include "ui/inspectors/InspectorClient.h"

class HVMinMaxSlider;
class QLineEdit;

class FillInspector : public QObject, public InspectorClient {
 public:
  static FillInspector& sharedInstance();
  FillInspector();

  enum Component { kHue, kSaturation, kBrightness, kAlpha };

  QWidget* box() const { return box_; }
  HVMinMaxSlider* slider(int component) const { return sliders_[component]; }
  QLineEdit* minField(int component) const { return mins_[component]; }
  QLineEdit* maxField(int component) const { return maxs_[component]; }

  // The pane follows no document.
  void update() override {}
  void activate() override {}
  void deactivate() override {}
  void registerWithInspector(InspectorSynchronizer* inspector) override;

  // Loads the stored tolerances into the fields and the knobs.
  void loadDefaults();
  void sliderChanged();
  // Writes the eight fields to the defaults.
  void storeDefaults();
  // A field's integer value / 100.
  double minTolerance(int component) const;
  double maxTolerance(int component) const;

 private:
  void publish() const;

  QWidget* box_ = nullptr;
  HVMinMaxSlider* sliders_[4] = {};
  QLineEdit* mins_[4] = {};
  QLineEdit* maxs_[4] = {};
};
