#pragma once
// The resolution modifier's panel: the new resolution and the change of
// size in the document it causes for the current layer.
#include "engine/modules/Interface.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>

#include <vector>

class SetDpiInterface : public Interface {
 public:
  ~SetDpiInterface() override;

  int interfaceType() const override { return 1; }
  void modifyDataToReflectDefaults(EngineData& data) const override;
  void modifyDataToReflectSettings(EngineData& data) override;
  void updateToReflectEngineData(const EngineData& data) override;
  void contextSwitch() override;
  void textDidChange();

  QPointer<QLineEdit> dpiField;
  QPointer<QLabel> scaleField;
  void connectControls();

 private:
  std::vector<QMetaObject::Connection> observers_;
};
