// The folder list and the watched-folder daemon: adding, dragging and
// storing folders; folders watched in turn, files offered once per state,
// refused ones again after five intervals, and links never offered.
#include <QMimeData>
#include <QPushButton>
#include <QTest>
#include <QUrl>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "app/AppTestSupport.h"
#include "app/watch/HVDirBatchDaemon.h"
#include "app/watch/HVDirListBrowser.h"
#include "kit/StringPaths.h"
#include "platform/UserDefaults.h"
#include "support/TestSupport.h"

namespace fs = std::filesystem;

namespace {

// Folders and files in a temporary directory are put before the browser as hand-made drag events
// and before the daemon by calling testDirectory directly, so no test waits for a timer. Watcher
// supplies the folder list, and Recorder notes each offered file and gives the verdict on it. The
// browser and daemon keep state from step to step within a test, so the steps depend on the order
// they stand in.
void touch(const std::string& path, const std::string& text = "x") { std::ofstream(path) << text; }

// The caller owns the result and must keep it alive while events point to it, as a drag event does
// not take ownership of its data.
QMimeData* filesDrag(const std::vector<std::string>& paths) {
  auto* data = new QMimeData;
  QList<QUrl> urls;
  for (const auto& p : paths) urls << QUrl::fromLocalFile(QString::fromStdString(p));
  data->setUrls(urls);
  return data;
}

TEST(HVDirListBrowser, KeepsOneSortedEntryPerAcceptableFolderAndStoresOnlyOnSave) {
  apptest::freshDefaults({"ProcessDirs", "TestDirs"});
  const std::string root = testsupport::makeTempDir("dirlist");
  for (const char* d : {"b.omx3", "a.omx3", "plain"}) fs::create_directories(root + "/" + d);
  // The right extension on a plain file shows that the extension alone is not enough.
  touch(root + "/file.omx3");
  HVDirListBrowser browser;
  EXPECT_EQ(browser.defaultName(), "ProcessDirs");
  // This name is the defaults key of the stored list, which is why the damaged value at the end is
  // written under TestDirs.
  browser.setDefaultName("TestDirs");
  browser.setAcceptableTypes(std::vector<std::string>{"omx3"});
  EXPECT_TRUE(browser.isAcceptableDirectory(root + "/a.omx3"));
  EXPECT_FALSE(browser.isAcceptableDirectory(root + "/plain"));     // wrong extension
  EXPECT_FALSE(browser.isAcceptableDirectory(root + "/file.omx3"));  // not a folder
  EXPECT_FALSE(browser.isAcceptableDirectory(root + "/gone.omx3"));

  // Dropped folders: the acceptable ones, once each.
  std::unique_ptr<QMimeData> drag(filesDrag({root + "/b.omx3", root + "/plain", root + "/a.omx3", root + "/b.omx3"}));
  // As a drag arrives: entered, moved over, dropped.
  QDragEnterEvent entered(QPoint(5, 5), Qt::CopyAction, drag.get(), Qt::LeftButton, Qt::NoModifier);
  // Qt delivers drags over a scrolling view to its viewport. sendEvent returns after handling, so
  // the accepted flag can be read at once.
  QCoreApplication::sendEvent(browser.viewport(), &entered);
  // One acceptable folder is enough for the drag to be taken, even with plain among the paths.
  EXPECT_TRUE(entered.isAccepted());
  QDragMoveEvent moved(QPoint(6, 6), Qt::CopyAction, drag.get(), Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(browser.viewport(), &moved);
  QDropEvent drop(QPointF(6, 6), Qt::CopyAction, drag.get(), Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(browser.viewport(), &drop);
  EXPECT_TRUE(drop.isAccepted());
  // Four dropped paths leave two entries: plain is filtered out, the second b.omx3 is merged, and
  // a comes before b although it was dropped later. Entries are held in their tilde form.
  EXPECT_EQ(browser.filenames(), (std::vector<std::string>{stringByAbbreviatingWithTildeInPath(root + "/a.omx3"),
                                                           stringByAbbreviatingWithTildeInPath(root + "/b.omx3")}));
  EXPECT_EQ(browser.count(), 2);
  std::unique_ptr<QMimeData> refused(filesDrag({root + "/plain"}));
  QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, refused.get(), Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(browser.viewport(), &enter);
  EXPECT_FALSE(enter.isAccepted());

  // Not stored until saved.
  EXPECT_TRUE(browser.directories().empty());
  browser.saveDefaults();
  EXPECT_EQ(browser.directories(), browser.filenames());
  EXPECT_EQ(browser.numDirectories(), 2);

  // Removing the selected rows; the remove button follows the selection.
  QPushButton removeButton;
  browser.setRemoveButton(&removeButton);
  EXPECT_FALSE(removeButton.isEnabled());
  browser.item(0)->setSelected(true);
  EXPECT_TRUE(removeButton.isEnabled());
  browser.remove();
  EXPECT_EQ(browser.filenames().size(), 1u);
  EXPECT_EQ(browser.numDirectories(), 2);  // the saved list until the next save
  // Reading again discards the unsaved removal, so both folders return.
  browser.readDefaults();
  EXPECT_EQ(browser.filenames().size(), 2u);

  // A damaged stored list reads as empty.
  UserDefaults::standardUserDefaults().setObject(PlistValue("(unclosed"), "TestDirs");
  EXPECT_TRUE(browser.directories().empty());
}

// The list is a public member so that a test can swap folders between passes; testDirectory picks
// up the change on its next call.
class Watcher : public HVDirBatchDaemon {
 public:
  std::vector<std::string> folders;
  std::vector<std::string> searchDirectories() override { return folders; }
};

// Called from within testDirectory, so seen can be checked as soon as that returns. An answer of
// true marks the file as done; false refuses it for now.
class Recorder : public HVDirBatchDaemonDelegate {
 public:
  std::optional<bool> foundFileWithParameterFiles(HVDirBatchDaemon& daemon, const std::string& file,
                                                  const std::vector<std::string>& parameters) override {
    // During the callback the daemon must be suspended and without a timer, so that no timed pass
    // can begin while a file is being handled.
    EXPECT_TRUE(daemon.isSuspended());
    EXPECT_FALSE(daemon.hasTimer());
    seen.push_back(pathLastComponent(file));
    lastParameters = parameters;
    return answer;
  }
  std::vector<std::string> seen, lastParameters;
  bool answer = true;
};

TEST(HVDirBatchDaemon, WatchesFoldersInTurnAndOffersEachFileOncePerState) {
  const std::string root = testsupport::makeTempDir("watch");
  std::vector<std::string> folders;
  for (const char* d : {"one", "two", "three"}) {
    fs::create_directories(root + "/" + d);
    folders.push_back(root + "/" + d);
  }
  touch(folders[0] + "/a.tiff");
  touch(folders[1] + "/b.tiff");
  touch(folders[2] + "/c.txt");  // not a type it processes
  touch(folders[0] + "/z.ovaction");
  touch(folders[0] + "/m.ovengine");
  // Both the link's name and its target have an accepted extension, so being a link is the only
  // reason left for passing it over.
  fs::create_symlink(folders[1] + "/b.tiff", folders[2] + "/link.tiff");
  Watcher daemon;
  Recorder delegate;
  daemon.folders = folders;
  daemon.setDelegate(&delegate);
  daemon.setProcessTypes({"tiff"});
  daemon.setParameterTypes({"ovaction", "ovengine"});

  // Each call visits one folder, so three calls cover the list and leave the zero-based index at
  // 2.
  daemon.testDirectory();
  daemon.testDirectory();
  daemon.testDirectory();
  EXPECT_EQ(delegate.seen, (std::vector<std::string>{"a.tiff", "b.tiff"}));  // the link is never offered
  EXPECT_EQ(daemon.lastDirectory(), 2);
  EXPECT_TRUE(fs::is_directory(folders[0] + "/Source"));
  EXPECT_TRUE(fs::is_directory(folders[0] + "/Processed"));
  // With a single folder every later pass comes back to it, even though the index left from before
  // lies beyond the shorter list.
  daemon.folders = {folders[0]};
  daemon.testDirectory();
  EXPECT_EQ(delegate.seen.size(), 2u);  // done and unchanged
  // The pause gives the rewrite a clearly later modification time, and the text grows from one
  // byte to seven, so the file's state differs either way.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  touch(folders[0] + "/a.tiff", "changed");
  daemon.testDirectory();
  EXPECT_EQ(delegate.seen.back(), "a.tiff");
  // The parameter files come sorted by name, not in the order they were created: z.ovaction was
  // written first.
  EXPECT_EQ(delegate.lastParameters, (std::vector<std::string>{"m.ovengine", "z.ovaction"}));

  // A refused file waits five intervals.
  touch(folders[0] + "/r.tiff");
  delegate.answer = false;
  daemon.testDirectory();
  EXPECT_EQ(delegate.seen.back(), "r.tiff");
  // The count is compared because the last name would be r.tiff whether or not the file was
  // offered again.
  const size_t offered = delegate.seen.size();
  daemon.testDirectory();
  EXPECT_EQ(delegate.seen.size(), offered);
  // Deactivating forgets: everything is offered again.
  daemon.setIsActive(true);
  daemon.setIsActive(false);
  delegate.answer = true;
  daemon.testDirectory();
  // The last name before this pass was r.tiff, so a.tiff here proves that a finished file was
  // offered afresh.
  EXPECT_EQ(delegate.seen.back(), "a.tiff");

  daemon.folders.clear();
  daemon.testDirectory();
  // -1 stands for no folder, when the list is empty.
  EXPECT_EQ(daemon.lastDirectory(), -1);
}

TEST(HVDirBatchDaemon, TimerRunsOnlyWhileActiveAndNeverFasterThanASecond) {
  Watcher daemon;
  daemon.setTimerInterval(0.2);
  // 0.2 is raised to the lower limit of one second.
  EXPECT_EQ(daemon.timerInterval(), 1.0);
  EXPECT_FALSE(daemon.hasTimer());  // not active
  daemon.setIsActive(true);
  EXPECT_TRUE(daemon.hasTimer());
  daemon.setTimerInterval(5);
  // Changing the interval of an active daemon must leave it with a timer.
  EXPECT_TRUE(daemon.hasTimer());
  daemon.setIsActive(false);
  EXPECT_FALSE(daemon.hasTimer());
  // Plain path building: /w does not have to exist.
  EXPECT_EQ(daemon.sourcePathForPath("/w"), "/w/Source");
  EXPECT_EQ(daemon.targetPathForPath("/w"), "/w/Processed");
}

TEST(HVDirBatchDaemon, FilesWhoseFolderCannotBeMadeGoToAPrivateFolder) {
  const std::string root = testsupport::makeTempDir("watchwrite");
  Watcher daemon;
  // Asking for the target path also creates the Processed folder, while x.tiff itself need not
  // exist.
  EXPECT_EQ(daemon.targetFileForFile(root + "/x.tiff"), root + "/Processed/x.tiff");
  EXPECT_TRUE(fs::is_directory(root + "/Processed"));
  // A plain file where the folder would be.
  touch(root + "/blocked");
  // blocked is a regular file, so no Source folder can be made beneath it and the path moves under
  // writablePathPrefix, keeping only the file's own name.
  const std::string fallback = daemon.sourceFileForFile(root + "/blocked/y.tiff");
  EXPECT_EQ(fallback, daemon.writablePathPrefix() + "/Source/y.tiff");
  EXPECT_EQ(fallback.find(root), std::string::npos);  // never the whole original path
  EXPECT_TRUE(fs::is_directory(daemon.writablePathPrefix() + "/Source"));
  // The mask picks out the read, write and search bits for other users, and none of them may be
  // set.
  EXPECT_EQ(fs::status(daemon.writablePathPrefix()).permissions() & fs::perms::others_all, fs::perms::none);
}

}  // namespace
