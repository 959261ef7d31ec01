/*
 * Table-driven checks of small helpers: version decoding, hex text, file extensions, path
 * splitting and size labels. The table rows pair an input with its exact result, and the input is
 * streamed into the message so that a failure names its row. The list of image types outlives a
 * single test, so the test that replaces it puts it back.
 */
#include "kit/HVTools.h"

#include <sys/utsname.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "kit/StringPaths.h"

namespace {

// Digits fill hundreds, tens and units from the left, and missing ones count as zero: "12" gives
// 120. A space after the first digit ends the scan, so "3 5" gives 300, while the x in "7.x9" is
// passed over. A higher release can decode lower: v10.11 gives 101, 5.0 gives 500.
TEST(NSVersion, DecodesTheFirstThreeDigits) {
  struct Case {
    const char* text;
    int expected;
  } cases[] = {
      {"5.0", 500},        {"4.2.1", 421}, {"12", 120},        {"4.2", 420},   {"5", 500},
      {"", 0},             {"Mach", 0},    {"6.1.0-18-amd64", 610},            {"NeXT Mach 3.3: Tue", 330},
      {"3 5", 300},        {"1.2.3.4", 123}, {"v10.11", 101},  {"  7.x9", 790},
  };
  for (const Case& c : cases) EXPECT_EQ(HVVersionFromText(c.text), c.expected) << c.text;
}

TEST(NSVersion, ComesFromTheKernelRelease) {
  utsname u{};
  ASSERT_EQ(uname(&u), 0);
  EXPECT_EQ(NSVersion(), HVVersionFromText(u.release));
  // Holds for a release whose first digit is not zero.
  EXPECT_GE(NSVersion(), 100);
  EXPECT_LE(NSVersion(), 999);
}

TEST(Hexdump, RoundTrips) {
  const unsigned char bytes[] = {0x0F, 0xA0};
  // Two digits for each byte plus the terminator; the Z filling shows that hexdump writes the
  // terminator itself.
  char text[5];
  std::memset(text, 'Z', sizeof text);
  hexdump(bytes, 2, text);
  EXPECT_STREQ(text, "0fa0");
  unsigned char back[2] = {0, 0};
  EXPECT_EQ(unhexdump(text, back), 2);
  EXPECT_EQ(back[0], 0x0F);
  EXPECT_EQ(back[1], 0xA0);

  unsigned char all[256];
  for (int i = 0; i < 256; ++i) all[i] = static_cast<unsigned char>(i);
  char longText[513];
  hexdump(all, 256, longText);
  EXPECT_EQ(std::strlen(longText), 512u);
  unsigned char allBack[256];
  EXPECT_EQ(unhexdump(longText, allBack), 256);
  EXPECT_EQ(std::memcmp(all, allBack, 256), 0);

  char empty[1] = {'Z'};
  hexdump(bytes, 0, empty);
  EXPECT_EQ(empty[0], '\0');
}

TEST(Hexdump, UnhexdumpStopsAtWhatIsNoDigit) {
  struct Case {
    const char* text;
    int count;
    unsigned char first;
  } cases[] = {
      {"0fa", 1, 0x0f},   // a lone last digit is ignored
      {"ff0G12", 1, 0xff},
      {"FF", 0, 0},       // digits are lower case
      {"", 0, 0},
      {"7", 0, 0},
  };
  for (const Case& c : cases) {
    unsigned char out[4] = {0, 0, 0, 0};
    EXPECT_EQ(unhexdump(c.text, out), c.count) << c.text;
    // Without a full pair of digits the first byte stays zero, even for the single 7.
    EXPECT_EQ(out[0], c.first) << c.text;
  }
}

TEST(IsFilterableToImage, ComparesTheExtensionExactly) {
  struct Case {
    const char* path;
    bool expected;
  } cases[] = {
      {"/x/a.tiff", true}, {"a.tif", true},  {"a.TIFF", true}, {"a.Tiff", false}, {"a.png", true},
      {"a.jpg", true},     {"a.eps", true},  {"a.txt", false}, {"tiff", false},   {"a.", false},
      {"dir.tiff/", true}, {".tiff", false},
  };
  for (const Case& c : cases) EXPECT_EQ(isFilterableToImage(c.path), c.expected) << c.path;

  // The checks up to the restoring call are EXPECTs: a failing ASSERT would return early and leave
  // the replaced list to later tests.
  const auto saved = HVImageFileTypes();
  HVSetImageFileTypes({"kif"});
  EXPECT_TRUE(isFilterableToImage("a.kif"));
  EXPECT_FALSE(isFilterableToImage("a.tiff"));
  HVSetImageFileTypes(saved);
}

TEST(StringPaths, ExpandsTildesAndFindsExtensions) {
  const std::string home = std::getenv("HOME");
  EXPECT_EQ(stringByExpandingTildeInPath("~"), home);
  EXPECT_EQ(stringByExpandingTildeInPath("~/a/b"), home + "/a/b");
  EXPECT_EQ(stringByExpandingTildeInPath("/a/~"), "/a/~");
  EXPECT_EQ(stringByExpandingTildeInPath("~no-such-user-here/x"), "~no-such-user-here/x");
  // Holds where root's home folder is /root.
  EXPECT_EQ(stringByExpandingTildeInPath("~root/x"), "/root/x");

  struct Case {
    const char* path;
    const char* ext;
  } cases[] = {
      {"a.ovmodule", "ovmodule"}, {"/x/a.b.c", "c"}, {"/x.y/a", ""}, {"a.ovmodule/", "ovmodule"},
      {".profile", ""},           {"/x/.hidden", ""}, {"a.", ""},    {"", ""},
      {"/", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(pathExtension(c.path), c.ext) << c.path;
  EXPECT_EQ(stringByAppendingPathComponent("/a", "b"), "/a/b");
  EXPECT_EQ(stringByAppendingPathComponent("/", "b"), "/b");
}

// A trailing slash does not make an empty last component, and the root is its own parent.
TEST(StringPaths, SplitsOffTheLastComponent) {
  struct Case {
    const char* path;
    const char* last;
    const char* rest;
  } cases[] = {
      {"/x/pic.tiff", "pic.tiff", "/x"}, {"/pic.tiff", "pic.tiff", "/"}, {"pic.tiff", "pic.tiff", ""},
      {"/x/dir/", "dir", "/x"},          {"/", "/", "/"},                {"", "", ""},
      {"a/b//", "b", "a"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(pathLastComponent(c.path), c.last) << c.path;
    EXPECT_EQ(pathDeletingLastComponent(c.path), c.rest) << c.path;
  }
}

// Up to 800 of a unit stay in it; 801 bytes become 801 / 1024 = 0.782 KB. The number of decimals
// is chosen before rounding: 10239 bytes are 9.999 KB, still two decimals, and so print 10.00,
// while 10240 bytes print 10.0.
TEST(FormattedBytesSize, Labels) {
  const std::pair<uint32_t, const char*> cases[] = {
      {0, "0 bytes"},        {800, "800 bytes"},      {801, "0.782 KB"},     {1024, "1.00 KB"},
      {10239, "10.00 KB"},   {10240, "10.0 KB"},      {102399, "100.0 KB"},  {102400, "100 KB"},
      {819200, "800 KB"},    {819201, "0.781 MB"},    {1048576, "1.00 MB"},  {858993459, "0.800 GB"},
      {4294967295u, "4.00 GB"},
  };
  for (const auto& [count, label] : cases) EXPECT_EQ(formattedBytesSize(count), label) << count;
}

}  // namespace
