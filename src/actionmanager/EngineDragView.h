#pragma once
// The small view of an engine inspector that drags the inspector's current
// settings out as engine-data text ("EngineType"; "ActionType" in an action
// inspector). The text is made when a destination asks for it.
#include <QImage>
#include <QWidget>

class EngineInspector;

class EngineDragView : public QWidget {
 public:
  static constexpr int kSide = 40;

  EngineDragView(EngineInspector* inspector, bool action, QWidget* parent = nullptr);

  // The view's image, else the class image ("EngineType", or "Module" for actions).
  QImage image() const;
  void setImage(const QImage& image);
  std::string dragType() const { return action_ ? "ActionType" : "EngineType"; }
  QPoint imageOrigin() const;
  // The data a drag carries.
  class QMimeData* dragData() const;

  QSize sizeHint() const override { return {kSide, kSide}; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  EngineInspector* inspector_;  // not owned: the inspector owns the view
  bool action_;
  QImage image_;
};
