#pragma once
// The colour-space modifier's panel: the target model (with or without
// alpha), the sample depth and the dithering, each a group of radio
// buttons whose ids are the values stored.
#include "engine/modules/Interface.h"

#include <QButtonGroup>
#include <QPointer>

class ColorspaceInterface : public Interface {
 public:
  int interfaceType() const override { return 1; }
  void modifyDataToReflectDefaults(EngineData& data) const override;
  void modifyDataToReflectSettings(EngineData& data) override;
  void updateToReflectEngineData(const EngineData& data) override;

  // The code of a bitmap's model: alpha, plus 2 for CMYK, plus 4 for grey.
  static int codeForBitmap(bool cmyk, int samplesPerPixel, bool hasAlpha);

  QPointer<QButtonGroup> space, dithering, depth;
};
