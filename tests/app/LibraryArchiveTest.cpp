// Library folders unpacked from tar archives: a good archive lands as its
// folder, and a crafted one (climbing names, absolute names, links) leaves
// nothing behind, inside or outside the user folder.
#include <gtest/gtest.h>

#include <chrono>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/shell/LibraryArchive.h"
#include "support/TestSupport.h"

namespace fs = std::filesystem;

namespace {

// Writes tar archives byte by byte, unpacks them with unpackLibraryFolder and inspects the file
// system afterwards. Members describe an archive, writeTar turns them into 512-byte blocks, and
// the fixture gives each test a temporary root holding an empty user folder, with the archive's
// path beside it. The function answers an empty optional on success and a value on failure.
// Refusals of crafted archives are checked by listing the whole root, so a leftover in or beside
// the user folder shows up.
struct Member {
  std::string name;
  char type;  // '0' file, '5' folder, '2' symbolic link, '1' hard link
  std::string link;
  std::string content;
};

// A ustar archive of the members, written by hand so it may hold what no
// well-behaved tar would write.
void writeTar(const std::string& path, const std::vector<Member>& members) {
  std::string out;
  for (const Member& m : members) {
    // Starts as zeros, so fields that are not written below stay empty and short texts end in NUL.
    char header[512] = {};
    std::snprintf(header, 100, "%s", m.name.c_str());
    std::snprintf(header + 100, 8, "%07o", m.type == '5' ? 0755 : 0644);
    std::snprintf(header + 108, 8, "%07o", 0);
    std::snprintf(header + 116, 8, "%07o", 0);
    // The size is octal: "round" gives 00000000005. Folders and links carry no data and must say
    // 0, or a reader would take the next header for content.
    std::snprintf(header + 124, 12, "%011o", static_cast<unsigned>(m.type == '0' ? m.content.size() : 0));
    std::snprintf(header + 136, 12, "%011o", 946684800u);
    // The checksum counts its own eight bytes as spaces, so they are filled before the sum and
    // overwritten after it.
    std::memset(header + 148, ' ', 8);
    header[156] = m.type;
    std::snprintf(header + 157, 100, "%s", m.link.c_str());
    std::memcpy(header + 257, "ustar", 6);
    std::memcpy(header + 263, "00", 2);
    unsigned sum = 0;
    // Summed as unsigned bytes; a plain char may be signed and would subtract bytes above 127.
    for (unsigned char c : header) sum += c;
    // Six digits and a NUL take seven bytes, which leaves the last of the eight spaces in place.
    std::snprintf(header + 148, 8, "%06o", sum);
    out.append(header, 512);
    if (m.type == '0') {
      out += m.content;
      // Pads the content to a whole block: 5 bytes get 507 zeros. The outer modulo turns 512 into
      // 0 when the content already fills its blocks.
      out.append((512 - m.content.size() % 512) % 512, '\0');
    }
  }
  // Two blocks of zeros mark the end of a tar archive.
  out.append(1024, '\0');
  std::ofstream(path, std::ios::binary) << out;
}

class LibraryArchiveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = testsupport::makeTempDir("library");
    user_ = root_ + "/user";
    fs::create_directories(user_);
    archive_ = root_ + "/Brushes.tar";
  }

  // Every entry under the root outside the archive itself.
  std::vector<std::string> entries() const {
    std::vector<std::string> found;
    // Directory links are not followed by default, so the walk stays under the root even when an
    // archive left a link behind.
    for (const auto& entry : fs::recursive_directory_iterator(root_))
      if (entry.path() != archive_) found.push_back(fs::relative(entry.path(), root_).string());
    return found;
  }

  std::string root_, user_, archive_;
};

TEST_F(LibraryArchiveTest, AGoodArchiveLandsAsItsFolder) {
  writeTar(archive_, {{"Brushes/", '5', "", ""},
                      {"Brushes/Round.brush", '0', "", "round"},
                      {"Brushes/Sets/", '5', "", ""},
                      {"Brushes/Sets/a.brush", '0', "", "a"}});
  EXPECT_EQ(unpackLibraryFolder(archive_, user_, "Brushes"), std::nullopt);
  std::ifstream round(user_ + "/Brushes/Round.brush");
  std::string text((std::istreambuf_iterator<char>(round)), {});
  EXPECT_EQ(text, "round");
  EXPECT_TRUE(fs::is_regular_file(user_ + "/Brushes/Sets/a.brush"));
  // Dated when unpacked, not with the archive's stamp of 1 January 2000.
  const auto now = fs::file_time_type::clock::now();
  for (const char* member : {"/Brushes", "/Brushes/Round.brush", "/Brushes/Sets", "/Brushes/Sets/a.brush"})
    EXPECT_LT(now - fs::last_write_time(user_ + member), std::chrono::minutes(10)) << member;
  // Nothing is left beside it: no scratch folder.
  EXPECT_EQ(std::distance(fs::directory_iterator(user_), fs::directory_iterator()), 1);
}

TEST_F(LibraryArchiveTest, CraftedArchivesLeaveNothingBehind) {
  const std::vector<std::pair<const char*, std::vector<Member>>> cases = {
      {"climbing name", {{"Brushes/", '5', "", ""}, {"Brushes/../../x", '0', "", "escaped"}}},
      {"climbing top", {{"../x", '0', "", "escaped"}}},
      {"absolute name", {{"Brushes/", '5', "", ""}, {"/tmp/orvella-abs-x", '0', "", "escaped"}}},
      {"link out", {{"Brushes/", '5', "", ""}, {"Brushes/out", '2', "../..", ""}}},
      {"link then file through it",
       {{"Brushes/", '5', "", ""}, {"Brushes/out", '2', "/tmp", ""}, {"Brushes/out/orvella-x", '0', "", "escaped"}}},
      {"link inside", {{"Brushes/", '5', "", ""}, {"Brushes/a", '0', "", "a"}, {"Brushes/b", '2', "a", ""}}},
      {"hard link", {{"Brushes/", '5', "", ""}, {"Brushes/a", '0', "", "a"}, {"Brushes/b", '1', "Brushes/a", ""}}},
      {"no folder", {{"Other/", '5', "", ""}, {"Other/a", '0', "", "a"}}},
  };
  // The cases share one root, and each archive overwrites the one before. A leftover would
  // therefore also fail the cases that follow it.
  for (const auto& [what, members] : cases) {
    SCOPED_TRACE(what);
    writeTar(archive_, members);
    const auto failure = unpackLibraryFolder(archive_, user_, "Brushes");
    EXPECT_TRUE(failure.has_value());
    EXPECT_EQ(entries(), std::vector<std::string>{"user"});
    // These two paths lie outside the root, where entries() cannot see them.
    EXPECT_FALSE(fs::exists("/tmp/orvella-abs-x"));
    EXPECT_FALSE(fs::exists("/tmp/orvella-x"));
  }
}

TEST_F(LibraryArchiveTest, AMissingOrDamagedArchiveOrAnExistingEntryIsRefused) {
  // SetUp only chose the archive's path; no file exists there yet.
  EXPECT_TRUE(unpackLibraryFolder(archive_, user_, "Brushes").has_value());  // missing
  std::ofstream(archive_) << "not a tar archive at all";
  EXPECT_TRUE(unpackLibraryFolder(archive_, user_, "Brushes").has_value());
  EXPECT_EQ(entries(), std::vector<std::string>{"user"});

  // This archive is a good one, so the folder already in its place is the only ground for refusal.
  writeTar(archive_, {{"Brushes/", '5', "", ""}, {"Brushes/new", '0', "", "new"}});
  fs::create_directory(user_ + "/Brushes");
  std::ofstream(user_ + "/Brushes/mine") << "mine";
  EXPECT_TRUE(unpackLibraryFolder(archive_, user_, "Brushes").has_value());
  EXPECT_FALSE(fs::exists(user_ + "/Brushes/new"));
  EXPECT_TRUE(fs::exists(user_ + "/Brushes/mine"));
}

}  // namespace
