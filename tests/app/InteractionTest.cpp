// The application's event hook and menu commands, driven with real key
// events: Ctrl+digit switches the main inspector's pane only when no panel
// of it is open and the pane exists, every input event is announced, and a
// new layer is anchored on the current layer's centre.
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QTimer>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

#include <vector>

#include "app/AppTestSupport.h"
#include "app/shell/Orvella3.h"
#include "app/shell/Orvella3Hooks.h"
#include "document/layers/Layer.h"
#include "platform/NotificationCenter.h"
#include "support/ModalAnswers.h"
#include "support/TestSupport.h"

namespace {

// A main inspector of the given panes, recording what it was asked to open.
class FakeInspector {
 public:
  explicit FakeInspector(int panes) {
    Orvella3Hooks& hooks = Orvella3Hooks::shared();
    saved_ = {hooks.inspectorPaneCount, hooks.inspectorIsDetached, hooks.activateInspectorWithIndex};
    hooks.inspectorPaneCount = [panes] { return panes; };
    hooks.inspectorIsDetached = [this] { return detached; };
    hooks.activateInspectorWithIndex = [this](int index) { opened.push_back(index); };
  }
  ~FakeInspector() {
    Orvella3Hooks& hooks = Orvella3Hooks::shared();
    hooks.inspectorPaneCount = saved_.count;
    hooks.inspectorIsDetached = saved_.detached;
    hooks.activateInspectorWithIndex = saved_.activate;
  }
  bool detached = false;
  std::vector<int> opened;

 private:
  struct {
    std::function<int()> count;
    std::function<bool()> detached;
    std::function<void(int)> activate;
  } saved_;
};

// A focused line edit that records the keys that reached it, with a
// window-wide Ctrl+3 shortcut that must not fire when the hook takes it.
struct KeyTarget {
  KeyTarget() {
    edit.show();
    edit.activateWindow();
    edit.setFocus();
    shortcut.setShortcut(QKeySequence(Qt::CTRL | Qt::Key_3));
    shortcut.setShortcutContext(Qt::WindowShortcut);
    edit.addAction(&shortcut);
    QObject::connect(&shortcut, &QAction::triggered, [this] { ++shortcutFired; });
  }
  QLineEdit edit;
  QAction shortcut;
  int shortcutFired = 0;
};

TEST(PaneShortcuts, CtrlDigitOpensThePaneOnlyWhenNoPanelIsOpenAndThePaneExists) {
  FakeInspector inspector(8);
  KeyTarget target;
  ASSERT_TRUE(QTest::qWaitForWindowActive(&target.edit));

  QTest::keyClick(&target.edit, Qt::Key_3, Qt::ControlModifier);
  EXPECT_EQ(inspector.opened, std::vector<int>{2});
  EXPECT_EQ(target.shortcutFired, 0) << "the menus saw a taken key";

  // Ctrl+9 with eight panes and Ctrl+3 with a panel open go on unchanged.
  QTest::keyClick(&target.edit, Qt::Key_9, Qt::ControlModifier);
  inspector.detached = true;
  QTest::keyClick(&target.edit, Qt::Key_3, Qt::ControlModifier);
  EXPECT_EQ(inspector.opened, std::vector<int>{2});
  EXPECT_EQ(target.shortcutFired, 1);

  // A digit without Ctrl is typed, never a pane switch.
  inspector.detached = false;
  QTest::keyClick(&target.edit, Qt::Key_1);
  QTest::keyClick(&target.edit, Qt::Key_0, Qt::ControlModifier);
  EXPECT_EQ(inspector.opened, std::vector<int>{2});
  EXPECT_EQ(target.edit.text(), "1");
}

TEST(PaneShortcuts, WithoutAnInspectorEveryKeyGoesOn) {
  Orvella3Hooks& hooks = Orvella3Hooks::shared();
  const auto count = hooks.inspectorPaneCount;
  hooks.inspectorPaneCount = nullptr;
  KeyTarget target;
  ASSERT_TRUE(QTest::qWaitForWindowActive(&target.edit));
  QTest::keyClick(&target.edit, Qt::Key_3, Qt::ControlModifier);
  EXPECT_EQ(target.shortcutFired, 1);
  hooks.inspectorPaneCount = count;
}

TEST(EventSent, InputEventsAreAnnouncedOnceATurnByTheApplication) {
  std::vector<const void*> heard;
  int observer = 0;
  NotificationCenter::defaultCenter().addObserver(&observer, "EventSent", nullptr,
                                                  [&](const Notification& n) { heard.push_back(n.object); });
  QLineEdit edit;
  edit.show();
  apptest::runLoop(50);
  heard.clear();
  QTest::keyClick(&edit, Qt::Key_A);
  QTest::mouseClick(&edit, Qt::LeftButton);
  apptest::runLoop(50);
  ASSERT_FALSE(heard.empty());
  for (const void* sender : heard) EXPECT_EQ(sender, Orvella3::application());
  // Nothing happens without input.
  heard.clear();
  apptest::runLoop(50);
  EXPECT_TRUE(heard.empty());
  NotificationCenter::defaultCenter().removeObserver(&observer);
}

TEST(NewLayer, AnchorIsTheCurrentLayersCentreElseTheCentrePoint) {
  const QPointF none = Orvella3::newLayerAnchor(nullptr);
  EXPECT_EQ(none.x(), HVCenterPoint.x());
  EXPECT_EQ(none.y(), HVCenterPoint.y());
  Layer layer;
  layer.setCenterPoint(QPointF(40.5, -12.25));
  EXPECT_EQ(Orvella3::newLayerAnchor(&layer), QPointF(40.5, -12.25));
}

// Answers a file panel: notes the folder it starts in, then chooses the
// path (or cancels with an empty one).
testsupport::ModalAnswers::Answer answerPanel(QString& startedIn, const QString& choice) {
  return [&startedIn, choice](QDialog& dialog) {
    auto* panel = qobject_cast<QFileDialog*>(&dialog);
    ASSERT_TRUE(panel);
    startedIn = panel->directory().absolutePath();
    if (choice.isEmpty()) return panel->reject();
    panel->selectFile(choice);
    static_cast<QDialog*>(panel)->accept();  // the OK button
  };
}

TEST(ActionSetPanels, EachRemembersTheFolderOfItsLastSuccess) {
  Orvella3Hooks& hooks = Orvella3Hooks::shared();
  const testsupport::Restore restore([&hooks, saved = hooks.openActionSet] { hooks.openActionSet = saved; });
  std::vector<std::string> opened;
  hooks.openActionSet = [&](const std::string& path) { opened.push_back(path); };
  const QString root = QString::fromStdString(testsupport::makeTempDir("sets"));
  ASSERT_TRUE(QDir(root).mkpath("first/One.omx3"));
  ASSERT_TRUE(QDir(root).mkpath("second"));
  Orvella3& app = *Orvella3::application();
  // Until a success each panel starts in the catalogues folder.
  const QString catalogues = QDir(QString::fromStdString(Orvella3::cataloguePath())).absolutePath();
  ASSERT_TRUE(QDir().mkpath(catalogues));

  QString started;
  testsupport::ModalAnswers answers;
  answers.add(answerPanel(started, root + "/first/One.omx3"));
  app.openOAM();
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(QDir(QString::fromStdString(opened[0])).absolutePath(), root + "/first/One.omx3");
  answers.add(answerPanel(started, {}));
  app.openOAM();
  EXPECT_EQ(started, root + "/first") << "the open panel forgot its folder";

  // The new-set panel keeps a folder of its own.
  answers.add(answerPanel(started, root + "/second/Two.omx3"));
  app.newOAM();
  EXPECT_EQ(started, catalogues);
  answers.add(answerPanel(started, {}));
  app.newOAM();
  EXPECT_EQ(started, root + "/second");
  EXPECT_EQ(opened.size(), 2u);
  EXPECT_EQ(answers.asked(), 4);
}

}  // namespace
