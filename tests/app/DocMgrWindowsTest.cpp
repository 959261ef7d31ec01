// The document manager behind real document windows: the Save answer of a
// window's close question saves through the manager's save job and closes
// the window only once the file is written.
#include <QTest>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/DocMgrTestSupport.h"
#include "support/ModalAnswers.h"
#include "support/TestSupport.h"
#include "ui/window/DocView.h"

namespace {

// Closes the window; its close question, which must come, is answered with Save.
void closeSaving(QWidget* window) {
  testsupport::ModalAnswers answers{testsupport::clickInAlert("Save")};
  window->close();
  EXPECT_EQ(answers.asked(), 1) << "the close question";
}

class DocMgrWindowsTest : public docmgrtest::DocMgrFixture {
 protected:
  void SetUp() override {
    DocMgrFixture::SetUp();
    environment.strings["Save"] = "Save";
    DocView::installViewMaker();
  }
};

TEST_F(DocMgrWindowsTest, SavingFromTheCloseQuestionWaitsForTheSave) {
  const std::string folder = testsupport::makeTempDir("closesave");
  docmgrtest::AlertRecorder alerts;  // the failed write below is reported
  PlistValue answer;
  DocMgr::files().outputInfoForDocument = [&](Document&, bool takeName) {
    EXPECT_TRUE(takeName);
    return answer;
  };
  auto doc = open("Untitled - 3");
  ASSERT_EQ(doc->documentViews().size(), 1u);
  QWidget* window = doc->documentViews().front()->window();
  window->show();
  doc->touch();

  // The save panel cancelled: the window stays, the document edited.
  closeSaving(window);
  QApplication::processEvents();
  EXPECT_EQ(doc->documentViews().size(), 1u);
  EXPECT_TRUE(doc->isEdited());

  // A write that fails: the window stays, the document edited.
  std::ofstream(folder + "/plain-file") << "not a folder";
  answer.setObjectForKey("OutputFileName", folder + "/plain-file/x.ovdoc");
  closeSaving(window);
  EXPECT_TRUE(docmgrtest::spinUntil([&] { return doc->isIdle(); }));
  QTest::qWait(20);
  EXPECT_EQ(doc->documentViews().size(), 1u);
  EXPECT_TRUE(doc->isEdited());

  // Saved: the file is written, then the window goes.
  answer.setObjectForKey("OutputFileName", folder + "/closed.ovdoc");
  answer.setObjectForKey("IOTakeName", "1");
  closeSaving(window);
  EXPECT_TRUE(docmgrtest::spinUntil([&] { return doc->documentViews().empty(); }));
  EXPECT_TRUE(std::filesystem::exists(folder + "/closed.ovdoc"));
  EXPECT_FALSE(doc->isEdited());
  EXPECT_EQ(doc->documentName(), folder + "/closed.ovdoc");
  EXPECT_TRUE(docmgrtest::spinUntil([&] { return manager->allDocuments().empty(); }));
}

}  // namespace
