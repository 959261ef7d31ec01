#pragma once
// The panel of a compound action: the graph editor in a scroll view, and
// buttons that add or remove a row or a column on either side of the grid.
#include "engine/modules/Interface.h"

#include <QPointer>

class ProcessActionView;
class QScrollArea;

class ProcessInterface : public Interface {
 public:
  void modifyDataToReflectDefaults(EngineData& data) const override;
  void updateToReflectEngineData(const EngineData& data) override;
  void modifyDataToReflectSettings(EngineData& data) override;
  bool wantsResizableInspector() const override { return true; }

  // A button of a resize matrix: the button's tag is the number of rows or
  // columns to add (negative removes), the matrix's tag the direction (bit 0:
  // columns, bit 1: on the left or bottom side).
  void resize(int direction, int amount);

  // The view shows this many cells before it scrolls.
  static constexpr int kVisibleColumns = 5;
  static constexpr int kVisibleRows = 6;

  // Set by the nib.
  QPointer<ProcessActionView> mixerView;
  QPointer<QScrollArea> scrollView;
};
