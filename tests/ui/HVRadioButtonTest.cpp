// Loose radio buttons acting as one group among their parent's children.
#include <gtest/gtest.h>

#include <QPushButton>
#include <QTest>
#include <QWidget>

#include "ui/widgets/HVRadioButton.h"

namespace {

// Tests radio buttons that act as one group merely because they share a parent and a class. The
// fixture places three buttons tagged 0 to 2 beside one of another class, which is there to show
// that a sibling of a different class is left alone. Many checks change one button and ask
// another, since the selection belongs to the group.
class OtherRadio : public QRadioButton {
 public:
  using QRadioButton::QRadioButton;
};

struct Radios : ::testing::Test {
  void SetUp() override {
    for (int tag = 0; tag < 3; ++tag) {
      buttons[tag] = new HVRadioButton(QString::number(tag), &parent);
      buttons[tag]->setTag(tag);
      buttons[tag]->setGeometry(0, tag * 30, 80, 24);
    }
    other = new OtherRadio("other", &parent);
    other->setGeometry(0, 100, 80, 24);
    parent.resize(100, 140);
    parent.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&parent));
  }
  // As their Qt parent it owns the buttons and deletes them with itself.
  QWidget parent;
  HVRadioButton* buttons[3] = {};
  OtherRadio* other = nullptr;
};

TEST_F(Radios, ActAsOneGroupOfTheirClass) {
  EXPECT_EQ(buttons[0]->peers().size(), 3u);
  EXPECT_TRUE(buttons[1]->selectCellWithTag(2));
  EXPECT_TRUE(buttons[2]->isChecked());
  EXPECT_FALSE(buttons[0]->isChecked());
  EXPECT_EQ(buttons[0]->selectedTag(), 2);
  buttons[0]->setState(true);
  EXPECT_FALSE(buttons[2]->isChecked());
  EXPECT_EQ(buttons[1]->selectedTag(), 0);
  buttons[1]->setStateNoDeselect(true);
  // Button 0 stays on beside button 1: this setter does not switch the peers off, unlike
  // setState(true).
  EXPECT_TRUE(buttons[0]->isChecked());
  EXPECT_TRUE(buttons[1]->isChecked());
  other->setChecked(true);
  buttons[2]->setState(true);
  EXPECT_TRUE(other->isChecked());  // another class is no peer
  buttons[1]->setGroupEnabled(false);
  for (auto* button : buttons) EXPECT_FALSE(button->isEnabled());
  buttons[1]->setGroupEnabled(true);
  buttons[1]->setSingleEnabled(false);
  EXPECT_TRUE(buttons[0]->isEnabled());
  EXPECT_FALSE(buttons[1]->isEnabled());
}

TEST_F(Radios, AClickSwitchesOneOnAndAReleaseOutsideLeavesAllOff) {
  buttons[0]->selectCellWithTag(0);
  QTest::mouseClick(buttons[1], Qt::LeftButton, {}, QPoint(5, 12));
  EXPECT_TRUE(buttons[1]->isChecked());
  EXPECT_FALSE(buttons[0]->isChecked());
  EXPECT_EQ(buttons[2]->selectedTag(), 1);
  // A second click leaves it on, as a radio button does.
  QTest::mouseClick(buttons[1], Qt::LeftButton, {}, QPoint(5, 12));
  EXPECT_TRUE(buttons[1]->isChecked());
  QTest::mousePress(buttons[2], Qt::LeftButton, {}, QPoint(5, 12));
  QTest::mouseRelease(buttons[2], Qt::LeftButton, {}, QPoint(500, 500));
  // With no button on, the selected tag is 0, which is also the first button's tag, so only the
  // loop below shows that nothing is selected.
  EXPECT_EQ(buttons[0]->selectedTag(), 0);
  for (auto* button : buttons) EXPECT_FALSE(button->isChecked());
}

}  // namespace
