#pragma once
// The panel both colour reductions share: the number of colours as a field
// and a slider; they differ only in the engine they name.
#include "engine/modules/Interface.h"

#include <QLineEdit>
#include <QPointer>
#include <QSlider>

#include <string>
#include <vector>

class ColorCountInterface : public Interface {
 public:
  ~ColorCountInterface() override;

  int interfaceType() const override { return 1; }
  void modifyDataToReflectDefaults(EngineData& data) const override;
  void modifyDataToReflectSettings(EngineData& data) override;
  void updateToReflectEngineData(const EngineData& data) override;

  // The field was edited: the slider follows.
  void textDidChange();
  // The slider moved: the field follows.
  void sliderMoved();

  QPointer<QSlider> colorSlider;
  QPointer<QLineEdit> colorField;
  void connectControls();

 protected:
  virtual const std::string& engineName() const = 0;

 private:
  std::vector<QMetaObject::Connection> observers_;
};

class PosterizeInterface : public ColorCountInterface {
 protected:
  const std::string& engineName() const override;
};

class QuantizeInterface : public ColorCountInterface {
 protected:
  const std::string& engineName() const override;
};
