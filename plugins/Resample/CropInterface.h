#pragma once
// The crop modifier's panel: the four margins as measurements, the colour
// of added bands, and the size the crop leaves of the current layer, in
// the units typed.
#include "engine/modules/Interface.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>

#include <vector>

class HVColorWell;

class CropInterface : public Interface {
 public:
  ~CropInterface() override;

  int interfaceType() const override { return 1; }
  void modifyDataToReflectDefaults(EngineData& data) const override;
  void modifyDataToReflectSettings(EngineData& data) override;
  void updateToReflectEngineData(const EngineData& data) override;
  void contextSwitch() override;

  // Refreshes the size field.
  void textDidChange();

  // Set by the nib, then connectControls.
  QPointer<QLineEdit> top, bottom, left, right;
  QPointer<HVColorWell> background;
  QPointer<QLabel> size;
  void connectControls();

 private:
  bool hasControls() const;
  std::vector<QMetaObject::Connection> observers_;
};
