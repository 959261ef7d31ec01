#pragma once
// One cell of the brush-file matrix: the brush's icon centred on a raised
// button, a title in the corner, and the parameters it was made from.
#include <QFont>
#include <QImage>
#include <QRect>
#include <QString>

#include "platform/PropertyList.h"

class QPainter;
class QWidget;

class BrushShapeCell {
 public:
  void setIcon(const QImage& icon) { icon_ = icon; }
  const QImage& icon() const { return icon_; }
  void setTitle(const QString& title) { title_ = title; }
  const QString& title() const { return title_; }
  void setParameters(const PlistValue& parameters) { parameters_ = parameters; }
  const PlistValue& parameters() const { return parameters_; }
  void setTag(int tag) { tag_ = tag; }
  int tag() const { return tag_; }
  void setEnabled(bool flag) { enabled_ = flag; }
  bool isEnabled() const { return enabled_; }
  void setState(bool on) { on_ = on; }
  bool state() const { return on_; }

  static QFont titleFont();
  void drawInteriorWithFrame(QPainter& painter, const QRect& frame, const QWidget& view) const;

 private:
  QImage icon_;
  QString title_;
  PlistValue parameters_;
  int tag_ = 0;
  bool enabled_ = true;
  bool on_ = false;
};
