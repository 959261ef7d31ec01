// The files made for drags out of the application: each goes when its drag
// has ended, the process's folder when the process ends, and folders that
// processes no longer running left behind at the next start.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "document/objects/GroupPasteboardSupport.h"
#include "support/TestSupport.h"

namespace fs = std::filesystem;

namespace {

// TMPDIR pointed at a folder of the test's own while it lives.
struct TemporaryFolder {
  explicit TemporaryFolder(const std::string& path) : path(path) {
    const char* old = std::getenv("TMPDIR");
    if (old) before = old;
    hadOne = old != nullptr;
    ::setenv("TMPDIR", path.c_str(), 1);
  }
  ~TemporaryFolder() {
    if (hadOne)
      ::setenv("TMPDIR", before.c_str(), 1);
    else
      ::unsetenv("TMPDIR");
  }
  std::string path, before;
  bool hadOne = false;
};

size_t entries(const std::string& folder) {
  return size_t(std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
}

pid_t endedProcess() {
  const pid_t child = ::fork();
  if (child == 0) ::_exit(0);
  ::waitpid(child, nullptr, 0);
  return child;
}

TEST(DragFiles, AFileMadeForADragGoesWhenTheDragEndsAndOnlyThat) {
  const TemporaryFolder tmp(testsupport::makeTempDir("dragfiles"));
  const std::string folder = GroupPasteboardSupport::temporaryDirectory();
  ASSERT_FALSE(folder.empty());
  EXPECT_EQ(fs::path(folder).parent_path().string(), tmp.path);
  const std::string kept = GroupPasteboardSupport::createFileForName(folder, "copied", "tiff");
  std::string dragged, nested;
  {
    const GroupPasteboardSupport::DragFiles drag;
    dragged = GroupPasteboardSupport::createFileForName(folder, "dragged", "tiff");
    {
      const GroupPasteboardSupport::DragFiles inner;  // a drag started from inside one
      nested = GroupPasteboardSupport::createFileForName(folder, "nested", "ovlayer");
    }
    EXPECT_TRUE(fs::exists(dragged));
    EXPECT_TRUE(fs::exists(nested));  // the outer drag has not ended
  }
  EXPECT_FALSE(fs::exists(dragged));
  EXPECT_FALSE(fs::exists(nested));
  EXPECT_TRUE(fs::exists(kept));  // made for the clipboard, not a drag
  fs::remove(kept);
}

TEST(DragFiles, FoldersOfProcessesNoLongerRunningGoAtTheNextStart) {
  const TemporaryFolder tmp(testsupport::makeTempDir("dragstale"));
  auto make = [&](const std::string& name) {
    fs::create_directory(tmp.path + "/" + name);
    std::ofstream(tmp.path + "/" + name + "/photo.tiff") << "pixels";
    return tmp.path + "/" + name;
  };
  const std::string dead = make("Orvella3-drag-" + std::to_string(endedProcess()) + "-abc123");
  const std::string running = make("Orvella3-drag-" + std::to_string(::getppid()) + "-def456");
  const std::string mine = make("Orvella3-drag-" + std::to_string(::getpid()) + "-ghi789");
  const std::string other = make("Orvella3-drag-notapid");
  const std::string theirs = make("Other-drag-1-abcdef");
  GroupPasteboardSupport::removeStaleTemporaryDirectories();
  EXPECT_FALSE(fs::exists(dead));
  for (const std::string& path : {running, mine, other, theirs}) EXPECT_TRUE(fs::exists(path + "/photo.tiff")) << path;
}

TEST(DragFilesDeathTest, TheProcesssFolderGoesWhenTheProcessEnds) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const std::string dir = testsupport::makeTempDir("dragexit");
  EXPECT_EXIT(
      {
        ::setenv("TMPDIR", dir.c_str(), 1);
        const std::string folder = GroupPasteboardSupport::temporaryDirectory();
        GroupPasteboardSupport::createFileForName(folder, "copied", "tiff");
        std::exit(entries(dir) == 1 ? 0 : 1);
      },
      testing::ExitedWithCode(0), "");
  EXPECT_EQ(entries(dir), 0u);
}

}  // namespace
