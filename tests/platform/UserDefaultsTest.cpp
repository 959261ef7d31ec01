/*
 * Checks a settings store that keeps its values in memory and writes them to a property list when
 * synchronize is called. Scalars are stored as text and converted on reading, so the typed getters
 * must cope with strings they did not write and with other kinds of value. Persistence is checked
 * by building a second object on the same path, which sees only what reached the file.
 */
#include "platform/UserDefaults.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

namespace {

// The folder inside the new temporary one is not created here. A test that saves thus also shows
// that synchronize creates it.
std::string freshPath() { return testsupport::makeTempDir("defaults") + "/Orvella3/Orvella3.plist"; }

TEST(UserDefaults, StandardDefaultsLiveInTheConfigFolder) {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  // Stops the test when the variable is unset, since building a std::string from a null pointer is
  // undefined.
  ASSERT_TRUE(config);
  EXPECT_EQ(UserDefaults::standardUserDefaults().path(), std::string(config) + "/Orvella3/Orvella3.plist");
  EXPECT_EQ(&UserDefaults::standardUserDefaults(), &UserDefaults::standardUserDefaults());
}

TEST(UserDefaults, MissingAndForeignValuesReadAsNothing) {
  UserDefaults d(freshPath());
  EXPECT_FALSE(d.hasKey("none"));
  EXPECT_TRUE(d.objectForKey("none").isNil());
  EXPECT_FALSE(d.stringForKey("none"));
  EXPECT_EQ(d.integerForKey("none"), 0);
  EXPECT_EQ(d.floatForKey("none"), 0.0f);
  EXPECT_EQ(d.doubleForKey("none"), 0.0);
  EXPECT_FALSE(d.boolForKey("none"));

  // Each holds the text or byte '1', which would read as a number if a getter looked inside the
  // container.
  const PlistValue foreign[] = {PlistValue(PlistValue::Array{"1"}), PlistValue(PlistValue::Dictionary{{"a", "1"}}),
                                PlistValue(PlistValue::Data{'1'})};
  for (const auto& v : foreign) {
    d.setObject(v, "k");
    EXPECT_TRUE(d.hasKey("k"));
    EXPECT_EQ(d.objectForKey("k"), v);
    // An empty optional, not an empty string, although the key exists; callers can so tell a value
    // of another kind from an empty text.
    EXPECT_FALSE(d.stringForKey("k"));
    EXPECT_EQ(d.integerForKey("k"), 0);
    EXPECT_EQ(d.doubleForKey("k"), 0.0);
    EXPECT_FALSE(d.boolForKey("k"));
  }
}

// A stored text with what the typed getters must make of it. Leading space and trailing letters
// are allowed, and an integer too large is held at INT_MAX.
struct Stored {
  const char* text;
  int i;
  double d;
  bool b;
};

TEST(UserDefaults, StoredTextsReadAsNumbersAndBooleans) {
  UserDefaults d(freshPath());
  const Stored cases[] = {
      {"YES", 0, 0, true},   {"NO", 0, 0, false},     {"12", 12, 12, true},           {"0.5", 0, 0.5, false},
      {" 3 px", 3, 3, true}, {"abc", 0, 0, false},    {"99999999999", INT_MAX, 99999999999.0, true},
      {"", 0, 0, false},     {"-2.75", -2, -2.75, true},
  };
  for (const auto& c : cases) {
    d.setString(c.text, "k");
    EXPECT_EQ(d.stringForKey("k"), c.text);
    EXPECT_EQ(d.integerForKey("k"), c.i) << c.text;
    EXPECT_DOUBLE_EQ(d.doubleForKey("k"), c.d) << c.text;
    EXPECT_FLOAT_EQ(d.floatForKey("k"), static_cast<float>(c.d)) << c.text;
    EXPECT_EQ(d.boolForKey("k"), c.b) << c.text;
  }
}

TEST(UserDefaults, TypedSettersStoreStrings) {
  UserDefaults d(freshPath());
  d.setInteger(-5, "int");
  d.setBool(true, "yes");
  d.setBool(false, "no");
  d.setFloat(0.1f, "float");
  d.setDouble(0.1, "double");
  EXPECT_EQ(d.objectForKey("int"), PlistValue("-5"));
  EXPECT_EQ(d.objectForKey("yes"), PlistValue("YES"));
  EXPECT_EQ(d.objectForKey("no"), PlistValue("NO"));
  // Exact comparison, not a near one: the text written for a float must carry enough digits to
  // give back the same bits.
  EXPECT_EQ(d.floatForKey("float"), 0.1f);
  EXPECT_EQ(d.doubleForKey("double"), 0.1);
  EXPECT_EQ(d.integerForKey("int"), -5);
  EXPECT_TRUE(d.boolForKey("yes"));
  EXPECT_FALSE(d.boolForKey("no"));
  d.setDouble(1.0 / 3, "third");
  EXPECT_EQ(d.doubleForKey("third"), 1.0 / 3);
  d.removeObjectForKey("int");
  EXPECT_FALSE(d.hasKey("int"));
  // Storing nil removes the key instead of keeping an empty entry.
  d.setObject(PlistValue(), "yes");
  EXPECT_FALSE(d.hasKey("yes"));
}

TEST(UserDefaults, SynchronizeKeepsTheSettingsForTheNextRun) {
  std::string path = freshPath();
  {
    UserDefaults d(path);
    EXPECT_TRUE(d.synchronize());  // nothing to write
    // With no settings made, synchronize succeeds without leaving a file behind.
    EXPECT_FALSE(std::filesystem::exists(path));
    d.setInteger(7, "numThreads");
    d.setString("a \"quoted\" text", "Note");
    d.setObject(PlistValue(PlistValue::Array{"Basic.omx3"}), "AutoloadOams");
    ASSERT_TRUE(d.synchronize());
  }
  UserDefaults again(path);
  EXPECT_EQ(again.integerForKey("numThreads"), 7);
  EXPECT_EQ(again.stringForKey("Note"), "a \"quoted\" text");
  EXPECT_EQ(again.objectForKey("AutoloadOams"), PlistValue(PlistValue::Array{"Basic.omx3"}));
  again.removeObjectForKey("numThreads");
  ASSERT_TRUE(again.synchronize());
  // Read through a new object, because the removal must have reached the file; otherwise the old 7
  // would come back.
  EXPECT_FALSE(UserDefaults(path).hasKey("numThreads"));
}

TEST(UserDefaults, DamagedFileCountsAsEmpty) {
  std::string path = freshPath();
  // Needed because opening a stream for writing does not create folders.
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  // The second text is a valid property list but an array, so it counts as damaged too: the top
  // level has to be a dictionary.
  const char* damaged[] = {"{ numThreads = ", "(a, b)", "\x01\x02 ="};
  for (const char* text : damaged) {
    { std::ofstream(path) << text; }
    UserDefaults d(path);
    EXPECT_FALSE(d.hasKey("numThreads")) << text;
    // A damaged file must not block later saving; the new settings simply replace it.
    d.setInteger(3, "numThreads");
    ASSERT_TRUE(d.synchronize());
    EXPECT_EQ(UserDefaults(path).integerForKey("numThreads"), 3);
  }
}

TEST(UserDefaults, UnwritableFolderFailsToSynchronize) {
  std::string dir = testsupport::makeTempDir("defaults");
  { std::ofstream(dir + "/file") << "x"; }
  // The parent of this path is a regular file, so the folder cannot be created even by a
  // privileged user.
  UserDefaults d(dir + "/file/Orvella3.plist");
  d.setBool(true, "k");
  EXPECT_FALSE(d.synchronize());
  EXPECT_TRUE(d.boolForKey("k"));  // kept in memory
}

// Four threads share one object but write separate keys, so each must read back exactly what it
// has just set. Every thread also saves five times, at 0, 500, 1000, 1500 and 2000, while the
// others keep changing values.
TEST(UserDefaults, ConcurrentUse) {
  UserDefaults d(freshPath());
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&d, t] {
      std::string key = "k" + std::to_string(t);
      for (int i = 0; i <= 2000; ++i) {
        d.setInteger(i, key);
        if (d.integerForKey(key) != i) ADD_FAILURE() << key << " " << i;
        if (i % 500 == 0) d.synchronize();
      }
    });
  for (auto& t : threads) t.join();
  for (int t = 0; t < 4; ++t) EXPECT_EQ(d.integerForKey("k" + std::to_string(t)), 2000);
}

}  // namespace
