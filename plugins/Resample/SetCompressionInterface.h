#pragma once
// The compression modifier's panel: four methods as radio buttons and the
// JPEG factor, which only JPEG uses.
#include "engine/modules/Interface.h"

#include <QButtonGroup>
#include <QLineEdit>
#include <QPointer>

class SetCompressionInterface : public Interface {
 public:
  int interfaceType() const override { return 1; }
  void modifyDataToReflectDefaults(EngineData& data) const override;
  void modifyDataToReflectSettings(EngineData& data) override;
  void updateToReflectEngineData(const EngineData& data) override;

  // Selects the button of the code (others leave the selection), then changeMethod.
  void selectCompression(int code);
  void changeMethod();

  QPointer<QButtonGroup> compressionMode;  // ids are the tags 0-3
  QPointer<QLineEdit> jpegFactor;
  void connectControls();
};
