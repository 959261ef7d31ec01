// The document log: the line's text, which documents are logged, appending
// to what the file holds, and the page's switches.
#include <QCheckBox>
#include <QLineEdit>
#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "app/documents/Logger.h"
#include "kit/HVDefaults.h"
#include "app/WriterFixtures.h"
#include "support/TestSupport.h"

using namespace std::chrono;

namespace {

// Checks the log at two levels: lineFor and latin1 are called directly for the exact text, and
// logDocument runs against temporary files to show what reaches the disk. The tests share one
// Logger whose file name and switches outlive a test, so each sets what it relies on and switches
// logging off at the end if it turned it on. Opening times are built as local time because the
// expected lines show local hours and minutes, which makes them hold in whatever time zone the
// tests run.
system_clock::time_point localTime(int year, int month, int day, int hour, int minute) {
  std::tm t{};
  // A tm counts years from 1900 and months from 0, so March 1998 becomes 98 and 2.
  t.tm_year = year - 1900, t.tm_mon = month - 1, t.tm_mday = day, t.tm_hour = hour, t.tm_min = minute;
  // A negative value lets mktime work out whether summer time applies; a fixed 0 would shift
  // summer dates by an hour.
  t.tm_isdst = -1;
  return system_clock::from_time_t(std::mktime(&t));
}

// Reads the raw bytes, so Latin-1 letters and line ends come back as written. A file that cannot
// be opened gives an empty string.
std::string contents(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(Logger, LineNamesTheDocumentItsOpeningTimeDurationAndOperations) {
  const auto opened = localTime(1998, 3, 3, 14, 5);
  const std::string home = std::getenv("HOME") ? std::getenv("HOME") : "/nonexistent";
  // Durations are minutes and seconds without an hours part: 125 seconds read 2:05 and two hours
  // read 120:00. The word "actions" stays plural even for 1, and the home folder is shortened to a
  // tilde.
  const struct {
    std::string name;
    seconds open;
    int actions;
    std::string line;
  } cases[] = {
      {"/tmp/a.tiff", seconds(125), 4, "/tmp/a.tiff opened 03-Mar-98, 14:05 for 2:05, 4 actions applied.\n"},
      {"/tmp/b", hours(2), 0, "/tmp/b opened 03-Mar-98, 14:05 for 120:00, 0 actions applied.\n"},
      {home + "/pics/c.ovdoc", seconds(59), 1, "~/pics/c.ovdoc opened 03-Mar-98, 14:05 for 0:59, 1 actions applied.\n"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Logger::lineFor(c.name, opened, opened + c.open, c.actions), c.line);
}

TEST(Logger, AppendsOneLineADocumentOnlyWhenActiveAndAllowed) {
  const std::string folder = testsupport::makeTempDir("logger");
  const std::string path = folder + "/usage.log";
  Logger& logger = Logger::sharedInstance();
  logger.setLogFileName(path);
  auto clean = writertest::documentOf({});
  clean->setDocumentName("/tmp/clean");
  clean->clearEdited();
  auto edited = writertest::documentOf({});
  edited->setDocumentName("/tmp/edited");
  edited->touch();

  logger.setIsActive(false);
  // Leaving a document out counts as success: the answer is true although no file is made. False
  // is kept for a line that could not be written.
  EXPECT_TRUE(logger.logDocument(*clean));
  EXPECT_FALSE(std::filesystem::exists(path));

  logger.setIsActive(true);
  logger.setDoesUnsaved(false);
  EXPECT_TRUE(logger.logDocument(*edited));  // unsaved: left out
  EXPECT_FALSE(std::filesystem::exists(path));
  EXPECT_TRUE(logger.logDocument(*clean));   // a missing log starts empty
  { std::ofstream(path, std::ios::app) << ""; }
  logger.setDoesUnsaved(true);
  EXPECT_TRUE(logger.logDocument(*edited));
  const std::string text = contents(path);
  EXPECT_EQ(text.find("/tmp/clean opened "), 0u);
  EXPECT_NE(text.find("\n/tmp/edited opened "), std::string::npos);
  // Two line ends prove that the second line was appended and that the calls skipped earlier left
  // no text.
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 2);

  // Earlier content stays in front.
  { std::ofstream(path) << "earlier\n"; }
  EXPECT_TRUE(logger.logDocument(*clean));
  EXPECT_EQ(contents(path).rfind("earlier\n/tmp/clean opened ", 0), 0u);

  // Names outside Latin-1 are approximated, never a failure.
  clean->setDocumentName("/tmp/\xE2\x82\xAC\xC3\xA9");
  // The three bytes of the euro sign become one question mark, while the two of the accented e
  // become the single byte E9.
  EXPECT_TRUE(logger.logDocument(*clean));
  EXPECT_NE(contents(path).find("/tmp/?\xE9 opened"), std::string::npos);

  // No name, a folder, an unreadable file: the line is dropped, the file kept.
  logger.setLogFileName("");
  EXPECT_FALSE(logger.logDocument(*clean));
  logger.setLogFileName(folder);
  EXPECT_FALSE(logger.logDocument(*clean));
  logger.setLogFileName(path);
  // Root may write to a file whatever its permission bits say, so the refusal can only be provoked
  // as another user.
  if (::geteuid() != 0) {
    std::filesystem::permissions(path, std::filesystem::perms::owner_read);
    const std::string before = contents(path);
    EXPECT_FALSE(logger.logDocument(*clean));
    EXPECT_EQ(contents(path), before);
  }
  logger.setIsActive(false);
}

TEST(Logger, ANameCanNeitherEndTheLineNorForgeOneAndKeepsEveryLatin1Letter) {
  const auto opened = localTime(1998, 3, 3, 14, 5);
  // Control characters are written as visible escapes and a backslash is doubled, which keeps the
  // two apart: a real line end becomes a backslash and n, while a name that already holds those
  // two characters gets two backslashes and n. In the NEL case the b is a literal of its own,
  // since it is a hex digit and would otherwise join the escape before it.
  const struct {
    const char* what;
    std::string name;
    std::string logged;  // the name as the file holds it, in Latin-1
  } cases[] = {
      {"a forged line", "/tmp/a.tiff opened 01-Jan-98, 00:00 for 0:01, 0 actions applied.\n/tmp/x",
       "/tmp/a.tiff opened 01-Jan-98, 00:00 for 0:01, 0 actions applied.\\n/tmp/x"},
      {"carriage return, tab, escape, DEL", "/t/\r\t\x1b\x7f", "/t/\\r\\t\\x1b\\x7f"},
      {"a C1 control (NEL)", "/t/a\xC2\x85" "b", "/t/a\\x85" "b"},
      {"a backslash stays readable", "/t/a\\n", "/t/a\\\\n"},
      {"a composed letter", "/t/caf\xC3\xA9", "/t/caf\xE9"},
      {"a decomposed letter Latin-1 has", "/t/cafe\xCC\x81", "/t/caf\xE9"},
      {"a letter Latin-1 has not", "/t/\xE2\x82\xAC", "/t/?"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Both steps are needed for the expected bytes: lineFor gives the line as text, and latin1
    // turns it into what the file holds.
    const QByteArray line = Logger::latin1(Logger::lineFor(c.name, opened, opened + seconds(1), 0));
    const std::string text(line.constData(), size_t(line.size()));
    EXPECT_EQ(text, c.logged + " opened 03-Mar-98, 14:05 for 0:01, 0 actions applied.\n");
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1);
    EXPECT_EQ(std::count(text.begin(), text.end(), '\r'), 0);
  }
}

TEST(Logger, ALogThatIsALinkOrNoPlainFileIsRefusedAndLeftAlone) {
  const std::string folder = testsupport::makeTempDir("loglink");
  const std::string target = folder + "/elsewhere.txt", link = folder + "/usage.log";
  { std::ofstream(target) << "theirs\n"; }
  std::filesystem::create_symlink(target, link);
  const std::string pipe = folder + "/pipe.log";
  // Opening a pipe for writing normally waits for a reader. None exists here, so a logger that
  // opened it in the ordinary way would hang the test instead of failing it.
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  Logger& logger = Logger::sharedInstance();
  logger.setIsActive(true);
  logger.setDoesUnsaved(true);
  auto document = writertest::documentOf({});
  document->setDocumentName("/tmp/doc");
  for (const std::string& path : {link, pipe}) {
    SCOPED_TRACE(path);
    logger.setLogFileName(path);
    EXPECT_FALSE(logger.logDocument(*document));  // answers at once, also for a pipe nobody reads
  }
  // The refused write neither went through the link to its target nor replaced the link with a new
  // file.
  EXPECT_EQ(contents(target), "theirs\n");
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  // A plain file beside them still takes the line.
  logger.setLogFileName(folder + "/plain.log");
  EXPECT_TRUE(logger.logDocument(*document));
  EXPECT_EQ(contents(folder + "/plain.log").rfind("/tmp/doc opened ", 0), 0u);
  logger.setIsActive(false);
}

TEST(Logger, PageSwitchesApplyAndTheUnsavedSwitchFollowsActivation) {
  HVInitDefaults();
  Logger& logger = Logger::sharedInstance();
  ASSERT_TRUE(logger.box());
  // Stands in for the preferences panel and records the box and title it is handed, so the
  // registration can be checked without a real window.
  struct Panel : PreferencesPanel {
    void addInspector(QWidget* box, const std::string& title, PreferencesClient*) override {
      added = box, name = title;
    }
    bool isExpertMode() const override { return true; }
    QWidget* added = nullptr;
    std::string name;
  } panel;
  logger.activation()->setChecked(false);
  logger.logFile()->setText("~/usage.log");
  logger.setSettingsFromInspector(panel);
  EXPECT_FALSE(logger.isActive());
  // Nothing can be logged while the log is off, so the switch for unsaved documents is disabled
  // with it.
  EXPECT_FALSE(logger.logUnsaved()->isEnabled());
  logger.activation()->setChecked(true);
  EXPECT_TRUE(logger.logUnsaved()->isEnabled());
  logger.setSettingsFromInspector(panel);
  EXPECT_TRUE(logger.isActive());
  EXPECT_EQ(logger.logFileName().front(), '/');  // the tilde expanded
  // Unticks the box without storing that, so finding it ticked after the registration proves the
  // value was read back.
  logger.activation()->setChecked(false);
  logger.registerWithInspector(panel);  // reverts from what was stored: on
  EXPECT_TRUE(logger.activation()->isChecked());
  EXPECT_EQ(panel.name, "LoggerPrefs");
  EXPECT_EQ(panel.added, logger.box());
  logger.setIsActive(false);
  HVSetDefaults(nullptr);
}

}  // namespace
