#pragma once
// The curve panels: for each curve an editor, a pop-up of the five curve
// kinds and a field showing the selected point's coordinates in percent.
// The curves live in the editors until the host asks the panel for the data.
#include "engine/modules/HVSplineView.h"
#include "engine/modules/Interface.h"
#include "platform/Color.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPointer>

#include <string>
#include <vector>

class SplineCurveInterface : public Interface, public HVSplineViewDelegate {
 public:
  struct Curve {
    std::string key;       // of the data
    std::string label;     // over its editor
    Color first, second;   // the editor's backdrop
    // Set by the nib.
    QPointer<HVSplineView> view;
    QPointer<QComboBox> kind;  // items carry the kinds' tags
    QPointer<QLineEdit> coordinates;
  };

  ~SplineCurveInterface() override;

  // The identity under every key.
  void modifyDataToReflectDefaults(EngineData& data) const override;
  // Each editor's curve under its key.
  void modifyDataToReflectSettings(EngineData& data) override;
  // Backdrops first, then each curve and its kind; the coordinates follow.
  void updateToReflectEngineData(const EngineData& data) override;

  // A pop-up chose a kind: each curve takes its own pop-up's kind, through
  // the same samples.
  void splineClassChanged();
  // The coordinates fields show the editors' selected points.
  void splineChanged(HVSplineView* sender) override;

  std::vector<Curve>& curves() { return curves_; }
  // Set by the nib once the controls exist.
  void connectControls();

 protected:
  // An opaque calibrated colour of the backdrops.
  static Color colour(float r, float g, float b) { return Color::calibratedRGB(r, g, b, 1.0f); }
  explicit SplineCurveInterface(std::vector<Curve> curves) : curves_(std::move(curves)) {}

 private:
  bool hasControls() const;
  static void selectKind(QComboBox* kind, int tag);

  std::vector<Curve> curves_;
  std::vector<QMetaObject::Connection> observers_;
};
