#pragma once
// A view with a flipped coordinate system (y down, as Qt's own): the text
// tool's editing layer over the bitmap view. Transparent to the mouse
// until the text tool edits in it.
#include <QWidget>

class FlippedView : public QWidget {
 public:
  explicit FlippedView(QWidget* parent = nullptr) : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
  }
  bool isFlipped() const { return true; }
};
