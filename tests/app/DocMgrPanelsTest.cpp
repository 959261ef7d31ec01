// The three windows as a user meets them: laid out without clipping or
// overlaps, and answering clicks.
#include <QButtonGroup>
#include <QCheckBox>
#include <QDialog>
#include <QLineEdit>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include "app/DocMgrTestSupport.h"
#include "app/documents/NewDocument.h"
#include "app/documents/Quitter.h"
#include "document/documents/QueueDocument.h"
#include "support/ModalAnswers.h"
#include "support/MouseClicks.h"

namespace {

// Runs on the fixture's fresh manager and real, mostly hidden windows. Row clicks go through the
// list's viewport, so they take the path a user's mouse takes.
class DocMgrPanelsTest : public docmgrtest::DocMgrFixture {};

// The rectangle is in viewport coordinates, so the point fits events sent to list->viewport(), not
// to the list itself.
QPoint rowCenter(QListWidget* list, int row) { return list->visualItemRect(list->item(row)).center(); }

void doubleClickRow(QListWidget* list, int row) { testsupport::doubleClick(list->viewport(), rowCenter(list, row)); }

TEST_F(DocMgrPanelsTest, DocumentPanelListsSelectsAndOpensDocuments) {
  // Names sorted without regard to case: a byte order would put B first.
  auto b = open("/p/B.tiff");
  auto a = open("/p/a.tiff");
  auto c = open("/p/c.tiff");
  auto queued = QueueDocument::initByReferencingFile("/p/queued.tiff");
  // Rows are filled in from the event loop, so the list can't be read until the reload has brought
  // in three documents and the queue document.
  reloadNow(4);
  makePanelMain();
  docmgrtest::expectTidyLayout(manager->window());
  QListWidget* list = manager->panel()->list();
  ASSERT_EQ(list->count(), 4);
  const QStringList names = {"a.tiff", "B.tiff", "c.tiff", "queued.tiff"};
  for (int row = 0; row < list->count(); ++row) EXPECT_TRUE(list->item(row)->text().startsWith(names[row])) << row;
  for (int row = 0; row < list->count(); ++row)
    EXPECT_TRUE(list->viewport()->rect().contains(list->visualItemRect(list->item(row)))) << "row " << row;

  // A click selects one row, a Control-click adds another.
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rowCenter(list, 0));
  // Rows 0 and 2 are a.tiff and c.tiff. B.tiff was opened first but sits in row 1, so a mix-up of
  // opening order and row order would show here.
  QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ControlModifier, rowCenter(list, 2));
  EXPECT_EQ(manager->selectedDocuments(), (DocMgr::DocumentList{a, c}));

  // A double click brings the row's document window to the front.
  QWidget* window = b->documentViews().front()->window();
  // Hidden first, so that being visible afterwards can only come from the double click.
  window->hide();
  doubleClickRow(list, 1);
  EXPECT_TRUE(window->isVisible());
  // A queue document has no window: a beep.
  const int beeps = DocMgr::beeps();
  doubleClickRow(list, 3);
  EXPECT_EQ(DocMgr::beeps(), beeps + 1);
  queued->close();
}

TEST_F(DocMgrPanelsTest, NewDocumentDialogIsTidy) {
  NewDocument& dialog = NewDocument::sharedInstance();
  dialog.panel()->setWindowTitle("New Document");
  // The dialog is a shared instance: the guard hides it and restores its modality when the test
  // ends, so later users find it as it was.
  docmgrtest::ShownAsPlainWindow shown(dialog.panel());
  docmgrtest::expectTidyLayout(dialog.panel());
  const std::vector<QWidget*> controls{dialog.width(),    dialog.height(),   dialog.dpi(),         dialog.alpha(),
                                       dialog.docColor(), dialog.okButton(), dialog.cancelButton()};
  for (QWidget* w : controls) EXPECT_TRUE(w->isVisible());
  EXPECT_EQ(dialog.bps()->buttons().size(), 5);
  EXPECT_EQ(dialog.space()->buttons().size(), 3);
  EXPECT_TRUE(dialog.okButton()->isDefault());
  // The fields stack in one column, in order.
  EXPECT_LT(dialog.width()->y(), dialog.height()->y());
  // y() is relative to the parent widget, so these comparisons hold only while the fields share
  // one parent.
  EXPECT_LT(dialog.height()->y(), dialog.dpi()->y());
  EXPECT_EQ(dialog.width()->x(), dialog.height()->x());
}

TEST_F(DocMgrPanelsTest, ReviewPanelIsTidy) {
  auto a = open("/p/first document with a long name.tiff");
  auto b = open("/p/b.tiff");
  // The checks run inside the newList call below. A failed ASSERT leaves only this lambda, before
  // the Cancel click that ends the review.
  testsupport::ModalAnswers answers{[](QDialog& panel) {
    Quitter* q = Quitter::existing();
    ASSERT_NE(q, nullptr);
    ASSERT_EQ(&panel, q->panel());
    docmgrtest::ShownAsPlainWindow shown(q->panel());
    docmgrtest::expectTidyLayout(q->panel());
    EXPECT_EQ(q->browser()->count(), 2);
    EXPECT_FALSE(q->titleField()->text().isEmpty());
    EXPECT_LT(q->titleField()->y(), q->browser()->y());
    EXPECT_LT(q->browser()->y(), q->saveButton()->y());
    EXPECT_TRUE(q->saveButton()->isDefault());
    QTest::mouseClick(q->cancelButton(), Qt::LeftButton);
  }};
  // False is the answer to the Cancel click; asked() then confirms that the review came up once.
  EXPECT_FALSE(Quitter::newList({a, b}, nullptr, "Some documents have unsaved changes."));
  EXPECT_EQ(answers.asked(), 1);
}

}  // namespace
