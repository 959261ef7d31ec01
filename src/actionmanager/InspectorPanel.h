#pragma once
// The panel of an engine inspector: a floating-switch panel whose minimum
// size is given for its content. Panels made while the class-wide flag is
// set may be resized.
#include <QSize>

#include "ui/widgets/FloatSwitchPanel.h"

class EngineInspector;

class InspectorPanel : public FloatSwitchPanel {
 public:
  explicit InspectorPanel(EngineInspector* owner);

  static void instantiateResizable(bool resizable);
  bool isResizable() const { return resizable_; }
  void setMinContentSize(const QSize& size);
  QSize minContentSize() const;

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  EngineInspector* owner_;  // not owned: the inspector owns the panel
  bool resizable_;
};
