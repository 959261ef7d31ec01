#pragma once
// The split view above an action-manager window's browser: the shelf sits
// in its top pane, and its divider is wider than a plain one and drawn as
// a line with a grip gap in the middle.
#include <QSplitter>
#include <QSplitterHandle>

class ShelfSplitView : public QSplitter {
 public:
  explicit ShelfSplitView(Qt::Orientation orientation, QWidget* parent = nullptr);
  // The plain divider's thickness.
  static constexpr int kBaseThickness = 6;
  static constexpr double kExtraThickness = 6.0;
  int dividerThickness() const { return handleWidth(); }

 protected:
  QSplitterHandle* createHandle() override;
};

class ShelfSplitHandle : public QSplitterHandle {
 public:
  using QSplitterHandle::QSplitterHandle;

 protected:
  void paintEvent(QPaintEvent* event) override;
};
