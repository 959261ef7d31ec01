#pragma once
// One queued path in the open queue's panel: the selected-text colour
// behind it while it is on or highlighted, the control colour otherwise,
// and the path, tilde-abbreviated, from x = 20 over the rest of the width.
#include <QRect>
#include <QWidget>

#include <string>

class IOCell : public QWidget {
 public:
  explicit IOCell(QWidget* parent = nullptr);

  void setName(const std::string& name);
  const std::string& name() const { return name_; }
  void setKind(const std::string& kind) { kind_ = kind; }  // kept, not drawn
  const std::string& kind() const { return kind_; }
  void setState(int state);
  int state() const { return state_; }
  // Redraws only when the flag changes.
  void highlight(bool flag);
  bool isHighlighted() const { return highlighted_; }

  // Where the text goes inside a frame.
  static QRect adjustTextRect(const QRect& frame);
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  std::string name_;
  std::string kind_;
  int state_ = 0;
  bool highlighted_ = false;
};
