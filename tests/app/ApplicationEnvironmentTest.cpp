// The application's answers to the lower layers stay installed when
// documents are made, and a closing document reaches the log.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "app/WriterFixtures.h"
#include "app/documents/Logger.h"
#include "app/shell/Orvella3.h"
#include "document/documents/DocumentEnvironment.h"
#include "support/TestSupport.h"

namespace {

TEST(ApplicationEnvironment, SurvivesNewDocumentsAndLogsClosingOnes) {
  ASSERT_NE(Orvella3::application(), nullptr);
  LayerEnvironment* before = &LayerEnvironment::current();
  auto document = writertest::documentOf({});
  document->setDocumentName("/tmp/closing.tiff");
  document->clearEdited();
  ASSERT_EQ(&LayerEnvironment::current(), before);  // not replaced by the plain document environment
  auto* environment = dynamic_cast<DocumentEnvironment*>(before);
  ASSERT_NE(environment, nullptr);

  const std::string path = testsupport::makeTempDir("applog") + "/log";
  Logger& logger = Logger::sharedInstance();
  logger.setLogFileName(path);
  logger.setIsActive(true);
  environment->logDocument(*document);
  logger.setIsActive(false);
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_EQ(text.str().rfind("/tmp/closing.tiff opened ", 0), 0u);
}

}  // namespace
