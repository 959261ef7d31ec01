/*
 * Keeps sibling radio buttons exclusive without a group object: each group operation looks the
 * siblings up again through peers, so no list can go stale when buttons come or go.
 */
#include "ui/widgets/HVRadioButton.h"

#include <QMouseEvent>
#include <QVariant>

HVRadioButton::HVRadioButton(const QString& text, QWidget* parent) : QRadioButton(text, parent) {
  // The group is ours to keep: Qt's auto-exclusivity would refuse to leave
  // every button off.
  setAutoExclusive(false);
}

int HVRadioButton::tag() const { return property("tag").toInt(); }

void HVRadioButton::setTag(int tag) { setProperty("tag", tag); }

std::vector<HVRadioButton*> HVRadioButton::peers() const {
  std::vector<HVRadioButton*> list;
  QWidget* parent = parentWidget();
  if (!parent) return {const_cast<HVRadioButton*>(this)};
  // Direct children only. The class has no Q_OBJECT of its own, so dynamic_cast tells it from a
  // plain QRadioButton.
  for (QObject* child : parent->children())
    if (auto* button = dynamic_cast<HVRadioButton*>(child)) list.push_back(button);
  return list;
}

void HVRadioButton::resetPeers() {
  for (HVRadioButton* peer : peers()) peer->setChecked(false);
}

void HVRadioButton::setState(bool on) {
  if (on) resetPeers();
  setChecked(on);
}

void HVRadioButton::setStateNoDeselect(bool on) { setChecked(on); }

bool HVRadioButton::selectCellWithTag(int tag) {
  // A tag that no button has turns the whole group off, and buttons sharing the tag all go on.
  for (HVRadioButton* peer : peers()) peer->setStateNoDeselect(peer->tag() == tag);
  return true;
}

int HVRadioButton::selectedTag() const {
  for (HVRadioButton* peer : peers())
    if (peer->isChecked()) return peer->tag();
  return 0;
}

void HVRadioButton::setSingleEnabled(bool enabled) { setEnabled(enabled); }

void HVRadioButton::setGroupEnabled(bool enabled) {
  for (HVRadioButton* peer : peers()) peer->setSingleEnabled(enabled);
}

void HVRadioButton::mousePressEvent(QMouseEvent* event) {
  if (!isEnabled()) return;
  if (event->button() == Qt::LeftButton) resetPeers();
  QRadioButton::mousePressEvent(event);
}

// The press has already cleared the group, so toggling is not needed, and clicking a button that
// was on leaves it on.
void HVRadioButton::nextCheckState() { setChecked(true); }
