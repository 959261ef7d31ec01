#pragma once
// A radio button without a button group: its group is every button of its
// class (or a subclass) among its parent's children, in child order. It
// answers the matrix-style selectCellWithTag and selectedTag for the whole
// group, and enabling one enables the group. The tag is the Qt property
// "tag" (0 when unset).
#include <QAbstractButton>
#include <QRadioButton>

#include <vector>

class HVRadioButton : public QRadioButton {
 public:
  explicit HVRadioButton(const QString& text = QString(), QWidget* parent = nullptr);

  int tag() const;
  void setTag(int tag);
  // Every button of the group, this one included.
  std::vector<HVRadioButton*> peers() const;
  void resetPeers();
  // On clears the peers first.
  void setState(bool on);
  void setStateNoDeselect(bool on);
  bool selectCellWithTag(int tag);
  // The first peer that is on; 0 when none is.
  int selectedTag() const;
  void setSingleEnabled(bool enabled);
  // The whole group.
  void setGroupEnabled(bool enabled);
  void sendAction() { emit clicked(isChecked()); }

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  // A click switches this one on; a release outside leaves the group off.
  void nextCheckState() override;
};
