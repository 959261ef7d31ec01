/*
 * Runs the directory walker over a small temporary tree and compares the reports it sends to its
 * delegate. The fixture builds a fresh tree, recorder and walker for each test; the walker calls
 * fileFound for wanted names and stops when the answer is false. Reports gather in found until a
 * test clears it, so walks made one after another add up.
 */
#include "kit/HVWalker.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "kit/HVWalkerDelegate.h"
#include "support/TestSupport.h"

namespace fs = std::filesystem;

namespace {

// Records every report, relative to the root, and answers NO at report
// number `stopAt` (1-based; 0 never).
struct Recorder : HVWalkerDelegate {
  // Prefix cut from the reported paths; paths outside it are kept whole.
  std::string root;
  int stopAt = 0;
  bool abortOnEntry = false;
  std::vector<std::string> found;
  // Records before it answers, so the report that stops the walk is in found too.
  bool fileFound(const std::string& path) override {
    found.push_back(path.rfind(root, 0) == 0 ? path.substr(root.size()) : path);
    return stopAt == 0 || int(found.size()) != stopAt;
  }
  bool wantsAbort() override { return abortOnEntry; }
};

void touch(const fs::path& p) { std::ofstream(p) << "x"; }

// root/
//   a.ovmodule/  inner.ovmodule  x.txt
//   b.txt
//   c.ovmodule
//   sub/  d.ovmodule  deeper/e.ovmodule
//   z.OVMODULE
class WalkerTree : public ::testing::Test {
 protected:
  void SetUp() override {
    root = testsupport::makeTempDir("walk");
    fs::create_directories(root + "/a.ovmodule");
    touch(root + "/a.ovmodule/inner.ovmodule");
    touch(root + "/a.ovmodule/x.txt");
    touch(root + "/b.txt");
    touch(root + "/c.ovmodule");
    fs::create_directories(root + "/sub/deeper");
    touch(root + "/sub/d.ovmodule");
    touch(root + "/sub/deeper/e.ovmodule");
    touch(root + "/z.OVMODULE");
    rec.root = root;
    walker.setDelegate(&rec);
    walker.setFileTypes({"ovmodule"});
  }
  std::string root;
  // Declared before the walker, which gets a pointer to it, and so destroyed after it.
  Recorder rec;
  HVWalker walker;
};

using Found = std::vector<std::string>;

// A wanted directory is reported before its contents, and these before its next sibling.
// z.OVMODULE is missing because the case differs.
TEST_F(WalkerTree, RecursiveWalkReportsInListingOrder) {
  walker.walkTree(root);
  EXPECT_EQ(rec.found, (Found{"/a.ovmodule", "/a.ovmodule/inner.ovmodule", "/c.ovmodule", "/sub/d.ovmodule",
                              "/sub/deeper/e.ovmodule"}));
}

// sub is neither wanted nor entered, so d.ovmodule stays out.
TEST_F(WalkerTree, FlatWalkReportsWantedDirectoriesAsFiles) {
  walker.setRecursive(false);
  walker.walkTree(root);
  EXPECT_EQ(rec.found, (Found{"/a.ovmodule", "/c.ovmodule"}));
}

TEST_F(WalkerTree, FiltersByExactExtension) {
  struct Case {
    std::vector<std::string> types;
    Found expected;
  } cases[] = {
      {{}, {}},
      {{"txt"}, {"/a.ovmodule/x.txt", "/b.txt"}},
      {{"OVMODULE", "txt"}, {"/a.ovmodule/x.txt", "/b.txt", "/z.OVMODULE"}},
      {{"ovmod"}, {}},
  };
  for (const Case& c : cases) {
    rec.found.clear();
    walker.setFileTypes(c.types);
    walker.walkTree(root);
    EXPECT_EQ(rec.found, c.expected);
  }
  walker.setFileTypes({"OVMODULE"});
  // Judged by the last extension, which is bak here; the names need not exist on disk.
  EXPECT_FALSE(walker.isAcceptableFile("a.OVMODULE.bak"));
  EXPECT_FALSE(walker.isAcceptableFile("/x/y.ovmodule"));
  EXPECT_TRUE(walker.isAcceptableFile("/x/y.OVMODULE"));
}

TEST_F(WalkerTree, AWantedRootIsReportedFirst) {
  walker.walkTree(root + "/a.ovmodule");
  EXPECT_EQ(rec.found, (Found{"/a.ovmodule", "/a.ovmodule/inner.ovmodule"}));
}

TEST_F(WalkerTree, ANoInsideASubdirectoryStopsTheWholeWalk) {
  rec.stopAt = 2;  // a.ovmodule/inner.ovmodule
  walker.walkTree(root);
  EXPECT_EQ(rec.found, (Found{"/a.ovmodule", "/a.ovmodule/inner.ovmodule"}));
  // A new walk starts afresh.
  rec.found.clear();
  rec.stopAt = 0;
  walker.walkTree(root + "/sub");
  EXPECT_EQ(rec.found, (Found{"/sub/d.ovmodule", "/sub/deeper/e.ovmodule"}));
}

TEST_F(WalkerTree, AfterAnAbortLaterTreesOnlyReportTheirRoots) {
  // The first tree ends at its first report, a.ovmodule. The second still reports its own root but
  // not inner.ovmodule, and the third has no wanted root, so two reports remain.
  rec.stopAt = 1;
  walker.walkTrees({root, root + "/a.ovmodule", root + "/sub"});
  EXPECT_EQ(rec.found, (Found{"/a.ovmodule", "/a.ovmodule"}));
  // Without an abort every tree is walked.
  rec.found.clear();
  rec.stopAt = 0;
  walker.walkTrees({root + "/sub", root + "/a.ovmodule"});
  EXPECT_EQ(rec.found, (Found{"/sub/d.ovmodule", "/sub/deeper/e.ovmodule", "/a.ovmodule", "/a.ovmodule/inner.ovmodule"}));
}

TEST_F(WalkerTree, WantsAbortStopsBeforeTheEntries) {
  rec.abortOnEntry = true;
  walker.walkTree(root + "/a.ovmodule");
  EXPECT_EQ(rec.found, (Found{"/a.ovmodule"}));
}

// The root's name is tested even if the directory cannot be read: missing.ovmodule is reported
// although it does not exist.
TEST_F(WalkerTree, AnUnreadableDirectoryTestsOnlyItsOwnName) {
  walker.walkTree(root + "/missing.ovmodule");
  walker.walkTree(root + "/missing");
  EXPECT_EQ(rec.found, (Found{"/missing.ovmodule"}));
}

TEST_F(WalkerTree, NoDelegateIsFine) {
  walker.setDelegate(nullptr);
  walker.walkTree(root);
  EXPECT_TRUE(rec.found.empty());
}

TEST_F(WalkerTree, LinksBackUpTheTreeAreNotFollowedRound) {
  // loop leads back to a directory that the walk is already inside and is left out. link.ovmodule
  // leads to sub/deeper, which is not above it, so it is followed and e.ovmodule appears under
  // both paths.
  fs::create_directory_symlink(root, root + "/sub/loop");
  fs::create_directory_symlink(root + "/sub/deeper", root + "/link.ovmodule");
  walker.walkTree(root);
  EXPECT_EQ(rec.found, (Found{"/a.ovmodule", "/a.ovmodule/inner.ovmodule", "/c.ovmodule", "/link.ovmodule",
                              "/link.ovmodule/e.ovmodule", "/sub/d.ovmodule", "/sub/deeper/e.ovmodule"}));
}

TEST_F(WalkerTree, ExpandsALeadingTilde) {
  const std::string home = std::getenv("HOME");
  ASSERT_EQ(root.rfind(home, 0), 0u) << "temp folders live under HOME in tests";
  // Reports are compared relative to HOME here; a path still starting with ~ would be kept whole
  // and fail the comparison.
  rec.root = home;
  walker.walkTree("~" + root.substr(home.size()) + "/sub");
  ASSERT_EQ(rec.found.size(), 2u);
  EXPECT_EQ(rec.found[0], root.substr(home.size()) + "/sub/d.ovmodule");
}

}  // namespace
