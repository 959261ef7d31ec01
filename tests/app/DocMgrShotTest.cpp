// Not a check: shows the document manager's panel over a few documents, the
// New Document dialog and the review of edited documents, for looking at
// them on a virtual display. Run with --gtest_also_run_disabled_tests;
// ORVELLA_SHOT_MS sets how long they stay up.
#include <QDialog>
#include <QListWidget>
#include <QTest>
#include <gtest/gtest.h>

#include <cstdlib>

#include "app/DocMgrTestSupport.h"
#include "app/documents/NewDocument.h"
#include "app/documents/Quitter.h"
#include "document/documents/QueueDocument.h"
#include "support/ModalAnswers.h"

namespace {

class DocMgrShot : public docmgrtest::DocMgrFixture {};

TEST_F(DocMgrShot, DISABLED_ShowPanels) {
  const int ms = std::getenv("ORVELLA_SHOT_MS") ? std::atoi(std::getenv("ORVELLA_SHOT_MS")) : 6000;
  auto a = open("/home/user/Pictures/harbour at dusk.tiff");
  auto b = open("/home/user/Pictures/Beach.tiff");
  auto c = open("Untitled - 1");
  auto d = open("/tmp/scan-0042.tiff");
  auto queued = QueueDocument::initByReferencingFile("/home/user/Pictures/batch/holiday-07.jpg");
  a->touch();
  b->touch();
  c->touch();
  reloadNow(5);
  makePanelMain();
  manager->window()->move(40, 40);
  QListWidget* list = manager->panel()->list();
  list->item(0)->setSelected(true);
  list->item(3)->setSelected(true);

  NewDocument& dialog = NewDocument::sharedInstance();
  dialog.panel()->setWindowTitle("New Document");
  docmgrtest::ShownAsPlainWindow newDocument(dialog.panel());
  dialog.panel()->move(320, 40);

  testsupport::ModalAnswers answers{[ms](QDialog& review) {
    docmgrtest::ShownAsPlainWindow shown(&review);
    QTest::qWait(ms);
    review.done(Quitter::noQuit);
  }};
  Quitter::newList(manager->allDocuments(), nullptr, "Some documents have unsaved changes. Save them before quitting?");
  queued->close();
}

}  // namespace
