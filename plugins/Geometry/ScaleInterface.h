#pragma once
// The scale panel: the horizontal and vertical factors in percent, each a
// field and a slider, the centre in percent of the bounds, and the bounds.
// A click in the document with the custom tool sets the centre.
#include "engine/modules/Interface.h"

#include <QMetaObject>
#include <QPointer>

#include <array>
#include <vector>

class QButtonGroup;
class QLineEdit;
class QSlider;

class ScaleInterface : public Interface {
 public:
  ~ScaleInterface() override;

  void modifyDataToReflectDefaults(EngineData& data) const override;
  void updateToReflectEngineData(const EngineData& data) override;
  void modifyDataToReflectSettings(EngineData& data) override;
  void customMouseDown(NSPoint point, Layer* layer, Document* document) override;

  void textDidChange(int row);  // the slider follows the field
  void sliderMoved(int row);    // the field shows "%.1f" of the slider

  // Set by the nib, then connectControls.
  std::array<QPointer<QLineEdit>, 2> fieldMatrix;
  std::array<QPointer<QSlider>, 2> sliderMatrix;
  QPointer<QLineEdit> originX, originY;
  QPointer<QButtonGroup> bounds;
  void connectControls();

 private:
  std::vector<QMetaObject::Connection> observers_;
};
