#pragma once
// The undo brush's panel: the undo level (a field and a slider) and the
// switch that adds the undo brushes made since the brush was selected, so
// that each new stroke reaches past the entries the earlier ones added.
#include "engine/modules/ParameterRowsInterface.h"

class UndoInterface : public ParameterRowsInterface {
 public:
  const ParameterTable& parameters() const override;
  std::string panelTitle() const override { return "Undo Brush"; }
  std::string labelFor(const std::string& key) const override;
  void modifyDataToReflectDefaults(EngineData& data) const override;
  void interfaceSelected() const override;

  // The undo-brush actions made since the undo brush was last selected.
  static int undoCounter();
  static void incrementUndoCounter();
  static void resetUndoCounter();
  // Its result can become a selection.
  static bool canDefineMask() { return true; }
};
