#pragma once
// The document-format modifier's panel: the application's format chooser,
// which writes the engine's name and the export settings into the data.
#include <QPointer>

#include "engine/modules/Interface.h"

class OutputController;

class DocFormatInterface : public Interface {
 public:
  int interfaceType() const override { return 1; }
  void modifyDataToReflectDefaults(EngineData& data) const override;
  void updateToReflectEngineData(const EngineData& data) override;
  void modifyDataToReflectSettings(EngineData& data) override;

  QPointer<OutputController> controller;  // set by the nib
};
