#pragma once
// One row of an object list: the object's icon, its name indented by its
// depth, and whether the active view shows it. The matrix owns the cells
// and draws them; a cell keeps its object alive until the next rebuild.
#include <QColor>
#include <QFont>
#include <QImage>
#include <QRectF>
#include <QString>

#include <memory>

class GroupObject;
class QPainter;

class NestCell {
 public:
  // Row geometry, x from the list's left edge.
  static constexpr int kIconWidth = 40;
  static constexpr int kIconHeight = 30;
  static constexpr int kTextLeft = 44;
  static constexpr int kTextWidth = 146;
  static constexpr int kIndent = 8;
  static constexpr int kStatusLeft = 178;
  static constexpr int kBarHeight = 3;

  NestCell() = default;
  virtual ~NestCell() = default;
  NestCell(const NestCell&) = delete;
  NestCell& operator=(const NestCell&) = delete;

  void setRepresentedObject(std::shared_ptr<GroupObject> object) { object_ = std::move(object); }
  const std::shared_ptr<GroupObject>& representedObject() const { return object_; }
  void setTag(int tag) { tag_ = tag; }
  int tag() const { return tag_; }
  void setLevel(int level) { level_ = level; }
  int level() const { return level_; }
  // 0 shown in the active view, 2 not shown; 1 draws as inactive.
  void setLayerState(int state) { state_ = state; }
  int layerState() const { return state_; }
  // 0 none, 1 a bar along the top edge, 2 along the bottom edge.
  void setHasDragHighlight(int where) { dragHigh_ = where; }
  int dragHighlight() const { return dragHigh_; }
  void setName(const QString& name) { name_ = name; }
  const QString& name() const { return name_; }
  void setDescription(const QString& text) { info_ = text; }
  const QString& description() const { return info_; }
  void setHighlighted(bool flag) { highlighted_ = flag; }
  bool isHighlighted() const { return highlighted_; }
  void setEditable(bool flag) { editable_ = flag; }
  bool isEditable() const { return editable_; }

  virtual QImage icon() const;
  virtual QColor textColor() const;
  static QFont font();
  // The name's rectangle within the row's frame, indented by the level.
  QRectF adjustTextRect(const QRectF& frame) const;
  // Which of "active", "inactive" and "disabled" the row shows.
  QString statusImageName() const;
  static QImage statusImage(const QString& name);

  void drawInteriorWithFrame(QPainter& painter, const QRectF& frame) const;

 private:
  std::shared_ptr<GroupObject> object_;
  QString name_;
  QString info_;
  int tag_ = 0;
  int level_ = 0;
  int state_ = 0;
  int dragHigh_ = 0;
  bool highlighted_ = false;
  bool editable_ = false;
};
