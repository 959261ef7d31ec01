/*
 * Checks how Bundle opens a module folder, loads the library its Info.plist names, and answers for
 * resources and localized strings. Tests of normal use go through testModule(), which opens the
 * module built for the tests; tests of unusual folders assemble one with makeModule, mostly around
 * a copy of that same library. Resource and table lookups that fail give an empty result, so
 * refusals are checked with EXPECT_FALSE. The last test covers the main bundle, which has
 * resources but no principal class.
 */
#include "platform/Bundle.h"

#include "modules/TestModule/TestModuleKind.h"
#include "platform/ClassRegistry.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

std::string testModulePath() { return testsupport::testModulesDir() + "/TestModule.ovmodule"; }

// A failed load is recorded here but a null pointer is still returned, because ASSERT_TRUE cannot
// be used in a function that returns a value. Callers therefore assert the result before they
// dereference it.
std::shared_ptr<Bundle> testModule() {
  auto bundle = Bundle::bundleWithPath(testModulePath());
  EXPECT_TRUE(bundle) << "could not load " << testModulePath();
  return bundle;
}

void writeText(const fs::path& path, const std::string& text) {
  // An ofstream does not create missing directories; without this the open would fail silently and
  // no file would appear.
  fs::create_directories(path.parent_path());
  std::ofstream(path) << text;
}

// A module folder made by hand: its Info.plist text and, when given, a
// library copied from the built test module or written as text.
fs::path makeModule(const std::string& name, const char* info, const char* libraryText = nullptr,
                    bool realLibrary = false) {
  // Callers reuse the name Mod, so each call needs a directory of its own: copy_file throws when
  // its target already exists.
  fs::path dir = fs::path(testsupport::makeTempDir("bundle")) / (name + ".ovmodule");
  fs::create_directories(dir / "Resources");
  if (info) writeText(dir / "Info.plist", info);
  // The copy is renamed after the folder, so an Info.plist whose NSExecutable equals name points
  // at it.
  if (realLibrary) fs::copy_file(fs::path(testModulePath()) / "TestModule.so", dir / (name + ".so"));
  if (libraryText) writeText(dir / (name + ".so"), libraryText);
  return dir;
}

TEST(Bundle, LoadsTheModuleAndItsClasses) {
  auto bundle = testModule();
  ASSERT_TRUE(bundle);
  EXPECT_EQ(bundle->principalClassName(), "TestPrincipal");
  EXPECT_EQ(bundle->infoDictionary().objectForKey("NSExecutable"), PlistValue("TestModule"));
  EXPECT_EQ(bundle->bundlePath(), fs::canonical(testModulePath()).string());
  EXPECT_EQ(bundle->resourcePath(), bundle->bundlePath() + "/Resources");

  // The class comes from the module's own static initialiser: the test
  // binary does not contain it.
  auto object = ClassRegistry::shared().create<TestModuleKind>(bundle->principalClassName());
  ASSERT_TRUE(object);
  EXPECT_EQ(object->greeting(), "hello from the module");

  EXPECT_EQ(Bundle::bundleWithPath(testModulePath() + "/"), bundle);  // the same folder, the same bundle
}

TEST(Bundle, FindsResourcesOnlyInsideItsFolder) {
  auto bundle = testModule();
  ASSERT_TRUE(bundle);
  EXPECT_EQ(bundle->pathForResource("Greetings", "strings"), bundle->resourcePath() + "/Greetings.strings");
  EXPECT_EQ(bundle->pathForResource("notes.txt", ""), bundle->resourcePath() + "/notes.txt");
  EXPECT_EQ(bundle->pathForResource("notes", "txt"), bundle->resourcePath() + "/notes.txt");

  // The pair ../Info and plist names the Info.plist one level above Resources, so it must be
  // refused for where it lies. Separators are tried in the type as well as in the name, since both
  // become part of the path.
  const std::pair<const char*, const char*> refused[] = {
      {"Missing", "strings"}, {"../Info", "plist"}, {"..", ""},   {".", ""},
      {"", "strings"},        {"a/b", "strings"},  {"Greetings", "x/../strings"}, {"/etc/passwd", ""},
  };
  for (const auto& [name, type] : refused) EXPECT_FALSE(bundle->pathForResource(name, type)) << name << " " << type;

  // A link in the folder that leads out of it is refused too.
  fs::path copy = makeModule("LinkCopy", "{ NSExecutable = LinkCopy; NSPrincipalClass = TestPrincipal; }", nullptr, true);
  writeText(copy.parent_path() / "outside.txt", "secret");
  fs::create_symlink(copy.parent_path() / "outside.txt", copy / "Resources" / "outside.txt");
  writeText(copy / "Resources" / "inside.txt", "fine");
  fs::create_symlink(copy / "Resources" / "inside.txt", copy / "Resources" / "alias.txt");
  auto linked = Bundle::bundleWithPath(copy.string());
  ASSERT_TRUE(linked);
  EXPECT_FALSE(linked->pathForResource("outside", "txt"));
  // A link is judged by where it ends: alias.txt resolves to a file inside the folder, so it is
  // still found.
  EXPECT_TRUE(linked->pathForResource("alias", "txt"));
}

TEST(Bundle, LocalizedStringsFallBackToTheValueThenTheKey) {
  auto bundle = testModule();
  ASSERT_TRUE(bundle);
  struct Case {
    const char* key;
    const char* value;
    const char* table;
    const char* expected;
  };
  // An empty table name gives the same answer as Localizable, as the first two rows show. Hello is
  // translated in Greetings but not in the default table, where the key itself comes back. A table
  // that cannot be read counts like a missing one: Broken gives the value x.
  const Case cases[] = {
      {"Cancel", "", "", "Abbrechen"},
      {"Cancel", "ignored", "Localizable", "Abbrechen"},
      {"Same", "", "", "Same"},
      {"Quoted", "", "", "say \"hi\"\n"},
      {"Unknown", "Fallback", "", "Fallback"},
      {"Unknown", "", "", "Unknown"},
      {"Hello", "", "Greetings", "Hallo"},
      {"Hello", "", "", "Hello"},
      {"Hello", "", "NoSuchTable", "Hello"},
      {"Hello", "x", "Broken", "x"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(bundle->localizedStringForKey(c.key, c.value, c.table), c.expected) << c.key << " in " << c.table;
  EXPECT_FALSE(bundle->stringTable("Broken"));
  EXPECT_FALSE(bundle->stringTable("../Info"));
  ASSERT_TRUE(bundle->stringTable("Greetings"));
  EXPECT_EQ(bundle->stringTable("Greetings")->size(), 1u);
}

TEST(Bundle, FoldersThatAreNoModuleAnswerNil) {
  const char* good = "{ NSExecutable = Mod; NSPrincipalClass = TestPrincipal; }";
  struct Case {
    const char* what;
    fs::path dir;
  };
  // The good Info.plist text and the real library follow the pattern of LinkCopy above, which does
  // load, so a refusal here points to the flaw named in the row.
  const Case cases[] = {
      {"no Info.plist", makeModule("Mod", nullptr, nullptr, true)},
      {"no library", makeModule("Mod", good)},
      {"library is no library", makeModule("Mod", good, "not an ELF file")},
      {"damaged Info.plist", makeModule("Mod", "{ NSExecutable = Mod", nullptr, true)},
      {"Info.plist is an array", makeModule("Mod", "(Mod)", nullptr, true)},
      {"no NSExecutable", makeModule("Mod", "{ NSPrincipalClass = TestPrincipal; }", nullptr, true)},
      {"NSExecutable is a dictionary", makeModule("Mod", "{ NSExecutable = { a = b; }; }", nullptr, true)},
      {"NSExecutable leaves the folder", makeModule("Mod", "{ NSExecutable = \"../Mod\"; }", nullptr, true)},
      {"no such folder", fs::path(testsupport::makeTempDir("bundle")) / "None.ovmodule"},
  };
  for (const auto& c : cases) EXPECT_FALSE(Bundle::bundleWithPath(c.dir.string())) << c.what;
  fs::path file = fs::path(testsupport::makeTempDir("bundle")) / "File.ovmodule";
  writeText(file, "x");
  EXPECT_FALSE(Bundle::bundleWithPath(file.string()));
}

TEST(Bundle, MainBundleIsTheSharedResourcesBesideTheExecutable) {
  Bundle& main = Bundle::mainBundle();
  EXPECT_EQ(&main, &Bundle::mainBundle());
  // canonical throws when the path does not exist, so the share/Orvella3 folder must be in place
  // before this runs.
  EXPECT_EQ(main.resourcePath(), fs::canonical(ORVELLA_TEST_BINARY_DIR "/../share/Orvella3").string());
  EXPECT_EQ(main.bundlePath(), main.resourcePath());
  EXPECT_EQ(main.principalClassName(), "");
  EXPECT_FALSE(main.pathForResource("NoSuchResource", "strings"));
  EXPECT_EQ(main.localizedStringForKey("Cancel", "", "NoSuchTable"), "Cancel");
}

}  // namespace
