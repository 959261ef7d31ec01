#pragma once
// The contour-line panel: the line width and the number of lines as rows
// built from the table, and colour wells for the line and the background.
#include <QPointer>

#include "engine/modules/ParameterRowsInterface.h"

class HVColorWell;

class ContourlineInterface : public ParameterRowsInterface {
 public:
  const ParameterTable& parameters() const override;
  std::string panelTitle() const override { return "Contour Lines"; }
  std::string labelFor(const std::string& key) const override;

  void modifyDataToReflectDefaults(EngineData& data) const override;
  void updateToReflectEngineData(const EngineData& data) override;
  void modifyDataToReflectSettings(EngineData& data) override;

  // Set by the nib.
  QPointer<HVColorWell> lineColor, backgroundColor;
};
