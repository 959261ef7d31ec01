#pragma once
// The pseudo-colour panel: the gradient editor and its interpolation switch.
#include <QMetaObject>
#include <QPointer>

#include <vector>

#include "engine/modules/Interface.h"

class HVColorSpreadView;
class QCheckBox;

class PseudoColorInterface : public Interface {
 public:
  ~PseudoColorInterface() override;
  void modifyDataToReflectDefaults(EngineData& data) const override;
  void updateToReflectEngineData(const EngineData& data) override;
  void modifyDataToReflectSettings(EngineData& data) override;

  // Set by the nib.
  QPointer<HVColorSpreadView> spreadView;
  QPointer<QCheckBox> interpolate;
  void connectControls();

 private:
  std::vector<QMetaObject::Connection> observers_;
};
