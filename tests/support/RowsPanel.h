#pragma once
// A module's panel built from its parameter table, as the panel tests open
// it: the data, the panel and its view, and the row controls by row.
#include <QLineEdit>
#include <QSlider>
#include <QWidget>

#include <memory>

#include "engine/core/ActionData.h"
#include "engine/modules/Interface.h"

namespace rowspanel {

struct Panel {
  std::shared_ptr<ActionData> data;
  std::shared_ptr<Interface> panel;
  QWidget* view = nullptr;
  QLineEdit* field(int r) const { return view->findChild<QLineEdit*>(QStringLiteral("field%1").arg(r)); }
  QSlider* slider(int r) const { return view->findChild<QSlider*>(QStringLiteral("slider%1").arg(r)); }
  // A copy of the data with the panel's settings written into it.
  std::shared_ptr<ActionData> stored() const {
    auto out = std::static_pointer_cast<ActionData>(data->copy());
    panel->modifyDataToReflectSettings(*out);
    return out;
  }
};

}  // namespace rowspanel
