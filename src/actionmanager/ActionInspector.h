#pragma once
// The engine inspector of action entries: with the compositing and channel
// filter pop-ups, the intensity slider with its field and the
// can-define-mask switch.
#include "actionmanager/EngineInspector.h"

class QComboBox;
class QLineEdit;
class QSlider;

class ActionInspector : public EngineInspector {
  Q_OBJECT

 public:
  static EngineInspector* inspectEngine(const std::shared_ptr<EngineEntry>& entry, int mode = kSetEntry) {
    return open(true, entry, mode);
  }
  bool isActionInspector() const override { return true; }

  QComboBox* compButton() const { return compButton_; }
  QComboBox* filterButton() const { return filterButton_; }
  QSlider* intensity() const { return intensity_; }
  QLineEdit* intensityText() const { return intensityText_; }
  QCheckBox* canBeMask() const { return canBeMask_; }

 protected:
  friend class EngineInspector;
  ActionInspector() = default;
  void buildExtraControls(QWidget* extra) override;
  void fetchData(const EngineData& data) override;
  void setDataNoSave(EngineData& data) const override;
  void resetExtraControls() override;

 private:
  QComboBox* compButton_ = nullptr;
  QComboBox* filterButton_ = nullptr;
  QSlider* intensity_ = nullptr;
  QLineEdit* intensityText_ = nullptr;
  QCheckBox* canBeMask_ = nullptr;
};
