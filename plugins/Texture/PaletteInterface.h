#pragma once
// The part every texture panel with a palette shares: the gradient editor
// with its interpolate switch, and the pieces some of them add (the bounds
// matrix, centre fields in percent, tagged radio matrices). The panel
// holds no parameter of its own; everything lives in the engine data.
#include <QButtonGroup>
#include <QCheckBox>
#include <QLineEdit>
#include <QMetaObject>
#include <QPointer>

#include <vector>

#include "engine/modules/HVColorSpreadView.h"
#include "TexturePanelParts.h"
#include "engine/modules/Interface.h"

class QGridLayout;

class PaletteInterface : public Interface {
 public:
  ~PaletteInterface() override;

  QPointer<HVColorSpreadView> spreadView;
  QPointer<QCheckBox> interpolate;

  // The default spread's dictionary under "Palette".
  static void writeDefaultPalette(EngineData& data);

  // The gradient editor and its switch in the first rows of a nib's grid.
  void addPaletteControls(QWidget* parent, QGridLayout* grid);

 protected:
  void showPalette(const EngineData& data);
  void storePalette(EngineData& data) const;
  std::vector<QMetaObject::Connection> observers_;
};
