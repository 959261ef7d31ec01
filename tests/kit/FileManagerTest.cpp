/*
 * Exercises HVFileManager on real files: creating folder chains, listing, filtering and reading
 * attributes, then the zone allocation of HVFileWrapper. The tests work below the HOME folder or
 * in temporary folders, and the Listing fixture builds one small tree with a hidden file, folders
 * and links for the tests that only look. The creation tests share HOME and use different top
 * names there (A1, A2, A3), so that one does not find what another left behind.
 */
#include "kit/HVFileManager.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "kit/HVFMFilter.h"
#include "kit/HVFileWrapper.h"
#include "kit/HVZone.h"
#include "kit/MemoryManagement.h"
#include "support/TestSupport.h"

namespace fs = std::filesystem;

namespace {

// The single byte written here is the file size of 1 that the attribute test expects.
void touch(const fs::path& p) { std::ofstream(p) << "x"; }

// HOME has to be set, because a std::string cannot be made from a null pointer.
std::string home() { return std::getenv("HOME"); }

TEST(HVFileManager, SharedInstanceAndSeparator) {
  EXPECT_EQ(&HVFileManager::defaultManager(), &HVFileManager::defaultManager());
  EXPECT_EQ(HVFileManager::pathSeparator(), "/");
}

TEST(HVFileManager, CreatesEveryMissingFolderBelowTheHome) {
  HVFileManager& fm = HVFileManager::defaultManager();
  fs::create_directory(home() + "/A1");
  EXPECT_TRUE(fm.createDirectoriesAtPath("~/A1/B/C"));
  EXPECT_TRUE(fs::is_directory(home() + "/A1/B/C"));
  EXPECT_TRUE(fm.createDirectoriesAtPath("~/A1/B/C"));  // nothing left to create
  // Doubled slashes and a slash at the end count as single separators and do not make the call
  // fail.
  EXPECT_TRUE(fm.createDirectoriesAtPath(home() + "//A1///B/D/"));
  EXPECT_TRUE(fs::is_directory(home() + "/A1/B/D"));
}

TEST(HVFileManager, AFileOnTheWayAnswersNoAndCreatesNothing) {
  HVFileManager& fm = HVFileManager::defaultManager();
  touch(home() + "/A2");
  EXPECT_FALSE(fm.createDirectoriesAtPath("~/A2/B/C"));
  // A refusal must leave the file in the way as it was, neither removed nor replaced by a folder.
  EXPECT_TRUE(fs::is_regular_file(home() + "/A2"));
  // A link to a file is passed, and then the creation beneath it fails.
  fs::create_symlink(home() + "/A2", home() + "/A2link");
  EXPECT_FALSE(fm.createDirectoriesAtPath("~/A2link/B"));
  // Only absolute paths and paths starting with a tilde are used for creation; a relative one is
  // refused, and the next line checks that nothing appeared in the working directory.
  EXPECT_FALSE(fm.createDirectoriesAtPath("relative/path"));
  EXPECT_FALSE(fs::exists("relative"));
  EXPECT_FALSE(fm.createDirectoriesAtPath(""));
}

TEST(HVFileManager, ALinkToAFolderIsFollowed) {
  HVFileManager& fm = HVFileManager::defaultManager();
  const std::string target = testsupport::makeTempDir("target");
  fs::create_directory_symlink(target, home() + "/A3");
  EXPECT_TRUE(fm.createDirectoriesAtPath("~/A3/B/C"));
  // Looking under the target and not under the link proves that the link was followed and not
  // replaced by a folder.
  EXPECT_TRUE(fs::is_directory(target + "/B/C"));
}

TEST(HVFileManager, AppliesThePermissionsGiven) {
  const std::string dir = testsupport::makeTempDir("perm");
  // Mode 0700 grants nothing to group or others, so a usual umask such as 022 takes nothing away
  // from it and the exact comparison holds.
  ASSERT_TRUE(HVFileManager::defaultManager().createDirectoriesAtPath(dir + "/p/q", 0700));
  auto a = HVFileManager::defaultManager().fileAttributesAtPath(dir + "/p/q", true);
  ASSERT_TRUE(a);
  EXPECT_EQ(a->posixPermissions, 0700u);
  EXPECT_EQ(a->fileType, NSFileTypeDirectory);
}

// Records what it is asked before it answers, so a test can check the paths, the flags and the
// order of the calls.
struct DirectoriesOnly : HVFMFilter {
  std::vector<std::pair<std::string, bool>> asked;
  bool isOkFile(const std::string& path, bool isDirectory) override {
    asked.emplace_back(path, isDirectory);
    return isDirectory;
  }
};

class Listing : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = testsupport::makeTempDir("list");
    touch(dir + "/b.txt");
    touch(dir + "/.hidden");
    fs::create_directory(dir + "/sub");
    fs::create_directory(dir + "/A");
    // This link points to nothing. It appears in directoryContentsAtPath() but not in
    // filesAtPath(), which lists only entries whose target exists.
    fs::create_symlink(dir + "/nowhere", dir + "/dangling");
    fs::create_directory_symlink(dir + "/sub", dir + "/sublink");
  }
  std::string dir;
};

TEST_F(Listing, ListsExistingEntriesInByteOrder) {
  HVFileManager fm;
  // Byte order puts '.' (0x2E) before 'A' (0x41) and 'A' before 'b' (0x62), whatever the locale.
  EXPECT_EQ(fm.directoryContentsAtPath(dir),
            (std::vector<std::string>{".hidden", "A", "b.txt", "dangling", "sub", "sublink"}));
  EXPECT_EQ(fm.filesAtPath(dir), (std::vector<std::string>{".hidden", "A", "b.txt", "sub", "sublink"}));
  // A missing folder and a path that is a plain file both give an empty list, so the result does
  // not tell them from an empty folder.
  EXPECT_TRUE(fm.filesAtPath(dir + "/missing").empty());
  EXPECT_TRUE(fm.filesAtPath(dir + "/b.txt").empty());
}

TEST_F(Listing, AFilterSeesFullPathsAndKeepsWhatItAccepts) {
  HVFileManager fm;
  DirectoriesOnly filter;
  fm.setFilter(&filter);
  EXPECT_EQ(fm.filesAtPath(dir), (std::vector<std::string>{"A", "sub", "sublink"}));
  // The tree has six entries but the filter is asked five times, as the dangling link is dropped
  // beforehand. The questions come in listing order, so index 1 is "A" and index 2 is "b.txt".
  ASSERT_EQ(filter.asked.size(), 5u);
  EXPECT_EQ(filter.asked[1], std::make_pair(dir + "/A", true));
  EXPECT_EQ(filter.asked[2], std::make_pair(dir + "/b.txt", false));
  // The shared manager has no filter.
  EXPECT_EQ(HVFileManager::defaultManager().filesAtPath(dir).size(), 5u);
}

TEST_F(Listing, FilesAtPathExpandsATilde) {
  // The tilde path is made by cutting the home prefix off: with /h as home, /h/x becomes ~/x. That
  // works only if the folder lies below the home.
  ASSERT_EQ(dir.rfind(home(), 0), 0u);
  HVFileManager fm;
  std::vector<std::string> viaGet;
  fm.getFiles(viaGet, dir);
  EXPECT_EQ(fm.filesAtPath("~" + dir.substr(home().size())), viaGet);
}

TEST_F(Listing, IsDirectoryNamedTakesOnlyASingleName) {
  HVFileManager fm;
  struct Case {
    const char* name;
    // "..", "." and "sub/../sub" all lead to folders that exist, yet the answer is false because
    // they are not plain names of an entry.
    bool expected;
  } cases[] = {{"sub", true},   {"sublink", true}, {"A", true},   {"b.txt", false}, {"missing", false},
               {"..", false},   {".", false},      {"", false},   {"sub/../sub", false}};
  for (const Case& c : cases) EXPECT_EQ(fm.isDirectoryNamed(c.name, dir), c.expected) << c.name;
}

TEST_F(Listing, AttributesWithAndWithoutFollowingLinks) {
  HVFileManager fm;
  auto own = fm.fileAttributesAtPath(dir + "/sublink", false);
  auto followed = fm.fileAttributesAtPath(dir + "/sublink", true);
  ASSERT_TRUE(own && followed);
  EXPECT_EQ(own->fileType, NSFileTypeSymbolicLink);
  EXPECT_EQ(followed->fileType, NSFileTypeDirectory);
  // Following the link must give the very attributes of the folder it points to.
  EXPECT_EQ(followed, fm.fileAttributesAtPath(dir + "/sub", false));
  EXPECT_FALSE(fm.fileAttributesAtPath(dir + "/dangling", true));
  auto file = fm.fileAttributesAtPath(dir + "/b.txt", true);
  ASSERT_TRUE(file);
  EXPECT_EQ(file->fileType, NSFileTypeRegular);
  EXPECT_EQ(file->fileSize, 1u);
  // Starts as true, so the false found later must have been written by the call.
  bool isDir = true;
  EXPECT_TRUE(fm.fileExistsAtPath(dir + "/b.txt", &isDir));
  EXPECT_FALSE(isDir);
  EXPECT_FALSE(fm.fileExistsAtPath(dir + "/dangling"));
}

TEST_F(Listing, AnUnreadableFolderListsEmpty) {
  // Permission bits do not stop root from reading, so the test would prove nothing there.
  if (geteuid() == 0) GTEST_SKIP() << "root reads every folder";
  ::chmod((dir + "/sub").c_str(), 0);
  // The mode is put back afterwards so that the temporary tree can be read and removed again.
  EXPECT_TRUE(HVFileManager().filesAtPath(dir + "/sub").empty());
  ::chmod((dir + "/sub").c_str(), 0755);
}

// Its destructor reports through a flag the test owns, so that flag has to outlive the object.
struct Named : HVFileWrapper {
  explicit Named(bool* gone) : gone(gone) {}
  ~Named() override { *gone = true; }
  std::string name() const override { return "layer"; }
  bool usesSharedManager() const { return manager == &HVFileManager::defaultManager(); }
  bool* gone;
};

TEST(HVFileWrapper, BaseAnswersAnEmptyNameAndSubclassesReplaceIt) {
  HVFileWrapper plain;
  EXPECT_EQ(plain.name(), "");
  bool gone = false;
  HVZone* zone = HVCreateDedicatedZone(true);
  HVFileWrapper* w = new (zone) Named(&gone);
  EXPECT_EQ(w->name(), "layer");
  EXPECT_TRUE(static_cast<Named*>(w)->usesSharedManager());
  EXPECT_EQ(w->zone(), zone);
  // Deleting through the base pointer has to run the destructor of Named and give the block back
  // to its zone. The flag and the count of live blocks check the two halves.
  delete w;
  EXPECT_TRUE(gone);
  EXPECT_EQ(zone->liveBlocks(), 0u);
  // Recycling comes last, after the final question to the zone, which must not be used from then
  // on.
  zone->recycle();
}

}  // namespace
