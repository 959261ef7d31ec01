// The text tool driven by real mouse and key events on a document window:
// typing in place makes a selected text selection, and the arrow follows.
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

#include "document/documents/Document.h"
#include "document/selections/BezierMarquee.h"
#include "document/selections/TextMarquee.h"
#include "raster/UndoHistory.h"
#include "ui/tools/ToolEvents.h"
#include "ToolFixtures.h"

namespace {

using toolfixtures::paletteOf;

class TextToolTest : public toolfixtures::ToolsTest {
 protected:
  void SetUp() override {
    toolfixtures::ToolsTest::SetUp();
    if (HasFatalFailure()) return;
    paletteOf(view)->selectTool(ToolPalette::kText);
  }
  ToolEvents* events() const { return paletteOf(view)->events(); }
  std::vector<std::shared_ptr<TextMarquee>> texts() const {
    std::vector<std::shared_ptr<TextMarquee>> out;
    for (const auto& m : marquees())
      if (auto t = std::dynamic_pointer_cast<TextMarquee>(m)) out.push_back(t);
    return out;
  }
};

TEST_F(TextToolTest, TypingAndReturnAddOneSelectedTextSelectionAndTheArrowFollows) {
  const QPoint at(120, 100);
  click(at);
  QLineEdit* fe = events()->fieldEditor();
  ASSERT_TRUE(fe);
  EXPECT_TRUE(fe->hasFocus());
  EXPECT_TRUE(texts().empty());  // not in the document while typing
  QTest::keyClicks(fe, "Hi");
  // The editor stays centred on the press point as the text grows.
  EXPECT_NEAR(fe->geometry().center().x(), at.x(), 2.0);
  const int narrow = fe->width();
  QTest::keyClicks(fe, " there");
  EXPECT_GT(fe->width(), narrow);
  EXPECT_NEAR(fe->geometry().center().x(), at.x(), 2.0);
  QTest::keyClick(fe, Qt::Key_Return);
  ASSERT_EQ(texts().size(), 1u);
  auto text = texts()[0];
  EXPECT_EQ(text->stringValue(), "Hi there");
  EXPECT_EQ(text->anchor(), docOf(at));
  EXPECT_TRUE(text->isHighlightedInContext(view));
  EXPECT_EQ(view->selectedTool(), ToolPalette::kArrow);
  EXPECT_EQ(events()->fieldEditor(), nullptr);
  document->undo();
  EXPECT_TRUE(texts().empty());
}

TEST_F(TextToolTest, ASecondPressCommitsTheFirstTextAndAnEmptyTextLeavesNothing) {
  click(QPoint(80, 80));
  QTest::keyClicks(events()->fieldEditor(), "One");
  click(QPoint(200, 150), Qt::ShiftModifier);  // Shift: the first is kept
  ASSERT_EQ(texts().size(), 1u);
  EXPECT_EQ(texts()[0]->stringValue(), "One");
  ASSERT_TRUE(events()->fieldEditor());
  QTest::keyClick(events()->fieldEditor(), Qt::Key_Return);  // nothing typed
  EXPECT_EQ(texts().size(), 1u);
}

TEST_F(TextToolTest, APressReplacesTheSelectionsAtOnceAsItsOwnUndoStep) {
  auto rect = BezierMarquee::initRectangularMarqueeWithAnchor(view->visibleRect().center());
  document->addMarquee(rect);
  click(QPoint(60, 60));
  EXPECT_TRUE(marquees().empty());  // removed before anything is typed
  QTest::keyClick(events()->fieldEditor(), Qt::Key_Return);
  document->undo();
  ASSERT_EQ(marquees().size(), 1u);
  EXPECT_EQ(marquees()[0], rect);
}

}  // namespace

namespace {

// Not a check: the field editor over a window with text being typed, held
// for looking at it on a virtual display (--gtest_also_run_disabled_tests).
TEST(TextToolShot, DISABLED_TypingInPlace) {
  uifixtures::WindowScope windows;
  auto document = uifixtures::openTwoLayerDocument(480, 360);
  ASSERT_TRUE(document);
  DocView* view = uifixtures::viewOf(*document);
  ASSERT_TRUE(view);
  view->docWindow()->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(view->docWindow()));
  ToolPalette::forView(view)->selectTool(ToolPalette::kText);
  BitmapView* bitmap = view->bitmapView();
  QTest::mouseClick(bitmap, Qt::LeftButton, {}, QPoint(200, 150));
  QLineEdit* fe = ToolPalette::forView(view)->events()->fieldEditor();
  ASSERT_TRUE(fe);
  QTest::keyClicks(fe, "Hello text");
  QTest::qWait(4000);
  uifixtures::closeAll(document);
}

}  // namespace
