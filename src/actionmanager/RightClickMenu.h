#pragma once
// A pop-up list of strings shown at the pointer while the right mouse
// button is held; the row under the pointer at the press is the default
// one. Rows read from bottom to top (row 0 at the bottom), and the row
// last touched is the answer when the button goes up.
#include <QStringList>
#include <QWidget>

class RightClickMenu : public QWidget {
  Q_OBJECT

 public:
  // The chosen index; -1 for an empty list or when the pointer never rests
  // on a row.
  static int selectedIndexWithItems(const QStringList& items, int defaultIndex, QPoint globalPointer);

  // The menu of the running call, for its tests; nil when none is shown.
  static RightClickMenu* current();

  int selectedRow() const { return selected_; }
  int numberOfRows() const { return items_.size(); }
  // Row 0 is the bottom one.
  QRect rowFrame(int row) const;
  int rowAt(QPoint point) const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  RightClickMenu(const QStringList& items, QFont font);
  void trackTo(QPoint local);

  QStringList items_;
  int rowHeight_;
  int selected_ = -1;
  bool done_ = false;
};
