#pragma once
// A row of the layer list: the main layer's name is red.
#include <QColor>

#include "ui/inspectors/NestCell.h"

class LayerSelInsCell : public NestCell {
 public:
  void setIsMainLayer(bool flag) { mainLayer_ = flag; }
  bool isMainLayer() const { return mainLayer_; }
  QColor textColor() const override { return mainLayer_ ? QColor(Qt::red) : NestCell::textColor(); }

 private:
  bool mainLayer_ = false;
};
