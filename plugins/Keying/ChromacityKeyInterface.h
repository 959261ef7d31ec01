#pragma once
// The chromaticity key's panel: tolerance and fade as rows built from the
// table, and a colour well for the key. Dragging over a document with the
// custom tool picks colours: the well takes their mean and the tolerance
// widens until every picked colour is keyed fully.
#include <QPointer>

#include "engine/modules/ParameterRowsInterface.h"
#include "engine/modules/PickedColors.h"
#include "platform/Color.h"

class HVColorWell;

class ChromacityKeyInterface : public ParameterRowsInterface {
 public:
  const ParameterTable& parameters() const override;
  std::string panelTitle() const override { return "Chromaticity Key"; }
  std::string labelFor(const std::string& key) const override;

  void modifyDataToReflectDefaults(EngineData& data) const override;
  void updateToReflectEngineData(const EngineData& data) override;
  void modifyDataToReflectSettings(EngineData& data) override;

  // A press empties the picked colours and picks like a drag step; a drag
  // step over a layer picks the layer's colour under the point.
  void customMouseDown(NSPoint point, Layer* layer, Document* document) override;
  void customMouseDragged(NSPoint point, Layer* layer, Document* document) override;

  // The well shows the mean of the picked colours and the tolerance row the
  // widest angle from it, doubled and 1 % more; the data follows when the
  // host next asks for the settings.
  void addColor(const Color& color);
  const std::vector<Color>& colors() const { return colors_.colors(); }

  // Set by the nib.
  QPointer<HVColorWell> keyColor;

 private:
  PickedColors colors_;
};
