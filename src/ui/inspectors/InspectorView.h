#pragma once
// A view that hosts one box at a time: the box is taken out of the view
// that held it, placed by the alignment codes and given back when another
// box replaces it. Panels that swap sub-views use it (inspectors, save
// format options). Main thread only.
#include <QPointer>
#include <QWidget>

class InspectorView : public QWidget {
 public:
  explicit InspectorView(QWidget* parent = nullptr);

  // 0 centred, 1 flush left (bottom), 2 flush right (top); they apply to the
  // next box hosted.
  void setHorAlignment(int code) { hor_ = code; }
  void setVertAlignment(int code) { vert_ = code; }
  void setInspector(QWidget* box);
  // Gives the hosted box back to the view it came from; the box still
  // counts as hosted.
  void invalidate();
  QWidget* currentBox() const { return currBox_; }
  QWidget* boxMother() const { return boxMother_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QPointer<QWidget> currBox_;
  QPointer<QWidget> boxMother_;  // not owned
  int hor_ = 0;
  int vert_ = 0;
};
