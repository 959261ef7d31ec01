#pragma once
// The resize modifier's panel: the new size as measurements, or scale
// factors in percent beside their reciprocals, optionally keeping the
// aspect ratio with one side leading; every change keeps the sizes and the
// scales of the current layer consistent.
#include "engine/modules/Interface.h"
#include "kit/HVMeasurementUnit.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QLineEdit>
#include <QPointer>

#include <vector>

class ResizeInterface : public Interface {
 public:
  ~ResizeInterface() override;

  int interfaceType() const override { return 1; }
  void modifyDataToReflectDefaults(EngineData& data) const override;
  void modifyDataToReflectSettings(EngineData& data) override;
  void updateToReflectEngineData(const EngineData& data) override;
  void contextSwitch() override;

  // The current layer, or the fallbacks without one.
  static double layerDpi();
  static HVMeasurementUnit layerWidth();   // inches
  static HVMeasurementUnit layerHeight();  // inches

  void textDidChange(int row, int column);  // a scale cell was edited
  void sizeDidChange();
  void modeChanged();
  void updateValues();

  QPointer<QLineEdit> size[2];      // row 0 width, row 1 height
  QPointer<QLineEdit> scale[2][2];  // [row][0] percent, [row][1] its reciprocal
  QPointer<QCheckBox> relative, proportional;
  QPointer<QButtonGroup> adjust;  // id 0: the height leads, 1: the width leads
  void connectControls();

 private:
  bool hasControls() const;
  bool started_ = false;
  std::vector<QMetaObject::Connection> observers_;
};
