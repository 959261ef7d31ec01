// The review of edited documents: which documents it lists, its three
// endings, and that no document closes unsaved after a failed or cancelled
// save.
#include <QDialog>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <filesystem>

#include "app/DocMgrTestSupport.h"
#include "app/documents/Quitter.h"
#include "document/documents/QueueDocument.h"
#include "engine/jobs/ServiceDocument.h"
#include "support/ModalAnswers.h"
#include "support/TestSupport.h"

namespace {

using Docs = DocMgr::DocumentList;

// Clicks the row: in the review a click toggles it.
void toggleRow(QListWidget* list, int row) {
  // The rectangle is in the viewport's coordinates, so the click below goes to the viewport and
  // not to the list widget around it.
  const QRect rect = list->visualItemRect(list->item(row));
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rect.center());
}

// What the review showed, copied while its panel was up, because the checks run after it has
// closed. The flag stays false if no panel appeared at all.
struct Seen {
  bool shown = false;
  std::string title;
  std::vector<std::string> rows;
  std::vector<int> selected;
};

// Answers the review by toggling rows and pressing a button.
testsupport::ModalAnswers::Answer answerReview(Seen& seen, std::vector<int> toggle,
                                               QPushButton* (Quitter::*button)() const) {
  // The record is captured by reference and must outlive the answer, while the rows and the button
  // are copied. The button is a pointer to a member function, so one helper can press any of the
  // three.
  return [&seen, toggle, button](QDialog& panel) {
    Quitter* q = Quitter::existing();
    // Makes sure that the dialog being answered is the review itself before its controls are
    // touched.
    ASSERT_TRUE(q && q->panel() == &panel);
    seen.shown = true;
    seen.title = q->titleField()->text().toStdString();
    // One record may serve two reviews in a row, as in the Close All test, so the rows of the
    // first must not stay in it.
    seen.rows.clear();
    seen.selected.clear();
    // The rows and their selection are read before any toggling, so the record holds the state in
    // which the panel opened.
    for (int r = 0; r < q->browser()->count(); ++r) {
      seen.rows.push_back(q->browser()->item(r)->text().toStdString());
      if (q->browser()->item(r)->isSelected()) seen.selected.push_back(r);
    }
    for (int row : toggle) toggleRow(q->browser(), row);
    // The click comes last, since it ends the review; rows toggled after it would have no effect
    // on the outcome.
    QTest::mouseClick((q->*button)(), Qt::LeftButton);
  };
}

class QuitterTest : public docmgrtest::DocMgrFixture {
 protected:
  std::shared_ptr<Document> edited(const std::string& name) {
    auto d = open(name);
    d->touch();
    return d;
  }
  std::shared_ptr<Document> clean(const std::string& name) {
    auto d = open(name);
    d->clearEdited();
    return d;
  }
  // A document counts as open while it has a view. The tests hold shared pointers, so a closed
  // document still exists and its mere existence would prove nothing.
  static bool isOpen(const std::shared_ptr<Document>& d) { return !d->documentViews().empty(); }
};

TEST_F(QuitterTest, ReviewsOnlyEditedPlainDocuments) {
  // The first path lies under HOME, so its row must be shortened to "~/pics/a.tiff", while
  // "/p/b.tiff" stays whole. HOME must be set for this test.
  const std::string home = getenv("HOME");
  auto plain = edited(home + "/pics/a.tiff");
  auto unedited = clean("/p/clean.tiff");
  auto queued = QueueDocument::initByReferencingFile("/p/q.tiff");
  auto batch = VirtDocument::initByReferencingFile("/p/v.tiff");
  auto service = allocWithDedicatedZone<ServiceDocument>();
  auto other = edited("/p/b.tiff");
  const Docs all{plain, unedited, queued, batch, service, other};
  // Of the six, just the first and the last are expected, in list order. The unedited one and the
  // three of other document classes drop out.
  EXPECT_EQ(Quitter::reviewedDocuments(all), (Docs{plain, other}));

  Seen seen;
  testsupport::ModalAnswers answers{answerReview(seen, {}, &Quitter::cancelButton)};
  // No callback is passed, since Cancel must end the review before anything is to be saved. The
  // answer false tells the caller not to go on.
  EXPECT_FALSE(Quitter::newList(all, nullptr, "Quit now?"));
  EXPECT_TRUE(seen.shown);
  EXPECT_EQ(seen.title, "Quit now?");
  EXPECT_EQ(seen.rows, (std::vector<std::string>{"~/pics/a.tiff", "/p/b.tiff"})) << "names with a tilde";
  EXPECT_EQ(seen.selected, (std::vector<int>{0, 1})) << "every row selected at first";
  // Cancel changes nothing.
  EXPECT_TRUE(plain->isEdited() && other->isEdited() && isOpen(plain) && isOpen(other));
  queued->close();
  batch->close();
}

TEST_F(QuitterTest, NothingEditedShowsNoPanel) {
  auto a = clean("/p/a.tiff");
  auto queued = QueueDocument::initByReferencingFile("/p/q.tiff");
  bool called = false;
  // With nothing to review the answer is true at once, and the callback, which would set the flag,
  // must not run. The empty list below must give the same answer.
  EXPECT_TRUE(Quitter::newList({a, queued}, [&](const Docs&) { return called = true; }, "t"));
  EXPECT_FALSE(called);
  EXPECT_TRUE(Quitter::newList({}, nullptr, "t"));
  queued->close();
}

TEST_F(QuitterTest, TheThreeEndings) {
  struct Case {
    const char* what;
    // Every row is selected when the panel opens, so a toggle takes a row out: {1} leaves rows 0
    // and 2 for saving.
    std::vector<int> toggle;
    QPushButton* (Quitter::*button)() const;
    bool callbackSucceeds;
    bool goOn;
    std::vector<int> savedRows;  // what the callback was given
    bool editedAfter[3];
    bool openAfter[3];
  };
  const Case cases[] = {
      {"cancel", {}, &Quitter::cancelButton, true, false, {}, {true, true, true}, {true, true, true}},
      {"close without saving", {1}, &Quitter::noSaveButton, true, true, {}, {false, false, false},
       {false, false, false}},
      {"save two of three", {1}, &Quitter::saveButton, true, true, {0, 2}, {true, false, true}, {true, true, true}},
      // A save that does not succeed stops the quit; nothing is marked saved.
      {"failed save", {1}, &Quitter::saveButton, false, false, {0, 2}, {true, true, true}, {true, true, true}},
  };
  for (const auto& c : cases) {
    const Docs docs{edited("/p/one.tiff"), edited("/p/two.tiff"), edited("/p/three.tiff")};
    // Stays empty if the callback is not run, which is what the cases of cancelling and closing
    // without saving expect.
    Docs given;
    Seen seen;
    testsupport::ModalAnswers answers{answerReview(seen, c.toggle, c.button)};
    const bool goOn = Quitter::newList(
        docs,
        [&](const Docs& d) {
          given = d;
          return c.callbackSucceeds;
        },
        "t");
    EXPECT_EQ(goOn, c.goOn) << c.what;
    EXPECT_TRUE(seen.shown) << c.what;
    Docs expected;
    // A row number can serve as an index into the documents because all three are edited, so each
    // has a row, in the same order.
    for (int row : c.savedRows) expected.push_back(docs[size_t(row)]);
    EXPECT_EQ(given, expected) << c.what;
    // With row 1 left out, a successful save clears the mark of that document, giving true, false,
    // true. When the callback fails, even the document left out keeps its mark, so the user's
    // choice to drop its changes is not carried out.
    for (int i = 0; i < 3; ++i) {
      // Saving is the callback's job: a document it was given keeps its mark here.
      EXPECT_EQ(docs[size_t(i)]->isEdited(), c.editedAfter[i]) << c.what << " document " << i;
      EXPECT_EQ(isOpen(docs[size_t(i)]), c.openAfter[i]) << c.what << " document " << i;
    }
    // The next case opens the same three names, so these are closed here, with their marks cleared
    // first.
    for (const auto& d : docs) {
      d->clearEdited();
      d->close();
    }
  }
}

TEST_F(QuitterTest, CloseAllSavesWaitsAndKeepsWhatWasNotSaved) {
  const std::string folder = testsupport::makeTempDir("closeall");
  auto saved = edited("/p/saved.tiff");
  auto refused = edited("/p/refused.tiff");
  auto unedited = clean("/p/unedited.tiff");
  environment.strings["CloseAll"] = "Close everything?";
  // Takes the place of the save panel: one document gets a file to write and takes its name, the
  // other gets a nil value. The two are told apart by address.
  DocMgr::files().outputInfoForDocument = [&](Document& d, bool) {
    PlistValue info;
    if (&d == saved.get()) {
      info.setObjectForKey("OutputFileName", folder + "/saved.ovdoc");
      info.setObjectForKey("IOTakeName", "1");
    }
    return info;  // nil for the other: its save panel was cancelled
  };

  Seen seen;
  testsupport::ModalAnswers answers{answerReview(seen, {}, &Quitter::saveButton)};
  manager->closeAll();
  EXPECT_TRUE(seen.shown);
  EXPECT_EQ(seen.title, "Close everything?");
  EXPECT_EQ(seen.rows, (std::vector<std::string>{"/p/saved.tiff", "/p/refused.tiff"}));
  // Checked as soon as closeAll returns, without running the event loop here, so closeAll itself
  // has to wait for the save to finish.
  EXPECT_TRUE(std::filesystem::exists(folder + "/saved.ovdoc"));
  EXPECT_FALSE(saved->isEdited());
  EXPECT_TRUE(refused->isEdited()) << "its save was cancelled";
  EXPECT_TRUE(isOpen(saved) && isOpen(refused) && isOpen(unedited)) << "Close All stopped";

  // Closing without saving closes the reviewed documents and then the rest.
  answers.add(answerReview(seen, {}, &Quitter::noSaveButton));
  manager->closeAll();
  // One review for each closeAll, two in all.
  EXPECT_EQ(answers.asked(), 2);
  // The document saved in the first round is no longer edited, so the second review lists just the
  // one whose save was cancelled.
  EXPECT_EQ(seen.rows, (std::vector<std::string>{"/p/refused.tiff"}));
  EXPECT_FALSE(isOpen(saved) || isOpen(refused) || isOpen(unedited));
  EXPECT_TRUE(manager->allDocuments().empty());
}

}  // namespace
