#pragma once
// The colour replacement's panel: hue, saturation and brightness
// tolerances in percent (rows 0, 1, 2), the switch for the other pixels
// and the wells of the source, destination and others colours (the last
// usable only while the switch is on). Dragging over a document with the
// custom tool picks the source colour: the mean of the colours passed
// over, with tolerances that take all of them in.
#include "engine/modules/ParameterRowsInterface.h"
#include "engine/modules/PickedColors.h"

class HVColorWell;

class ReplaceInterface : public ParameterRowsInterface {
 public:
  const ParameterTable& parameters() const override;
  std::string panelTitle() const override { return "Replace Color"; }
  std::string labelFor(const std::string& key) const override;
  void modifyDataToReflectDefaults(EngineData& data) const override;
  void updateToReflectEngineData(const EngineData& data) override;
  void modifyDataToReflectSettings(EngineData& data) override;

  // A press starts a new pick; each drag step adds the colour under the
  // mouse. Nothing happens over no layer.
  void customMouseDown(NSPoint point, Layer* layer, Document* document) override;
  void customMouseDragged(NSPoint point, Layer* layer, Document* document) override;
  void addColor(const Color& color);
  void replaceOthersChanged();

  QPointer<HVColorWell> sourceColor, destinationColor, othersColor;
  PickedColors colors;
};
