/*
 * Checks that EngineData and ActionData keep their parameters in one property-list dictionary and
 * that it survives text, files and archives. Typed setters write strings into it, and typed
 * getters parse those strings again, falling back to a default when an entry is missing or of
 * another kind. Unreadable text or files give an empty data, while an archive with such text is
 * refused outright. Equality skips the modification date, so tests that care about the date
 * compare the dictionaries as well.
 */
#include "engine/core/ActionData.h"
#include "engine/core/EngineData.h"
#include "engine/core/ValueText.h"
#include "support/ScopedEnv.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <regex>

namespace {

using namespace std::chrono;

// Binary mode writes the bytes unchanged, and the string's own length counts, so content with zero
// bytes reaches the file whole.
void writeText(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
}

}  // namespace

// The setters fix the exact text of each kind, and since files hold this text, a change of format
// here changes what is saved. Every value must also come back through its getter.
TEST(EngineData, TypedValuesAreStoredAsText) {
  EngineData d;
  d.setBool(true, "B");
  d.setBool(false, "F");
  d.setDouble(0.5, "D");
  d.setInt(-12, "I");
  d.setColor(Color::calibratedRGB(1, 0, 0, 0.5f), "C");
  EXPECT_EQ(d.objectForKey("B"), PlistValue("Yes"));
  EXPECT_EQ(d.objectForKey("F"), PlistValue("No"));
  // Doubles are written with sixteen decimals; 0.5 has an exact binary form, so it can be compared
  // for equality when read back.
  EXPECT_EQ(d.objectForKey("D"), PlistValue("0.5000000000000000"));
  EXPECT_EQ(d.objectForKey("I"), PlistValue("-12"));
  EXPECT_EQ(d.objectForKey("C"), PlistValue("RGB 1.000 0.000 0.000 A 0.500"));
  EXPECT_TRUE(d.boolForKey("B"));
  EXPECT_FALSE(d.boolForKey("F"));
  EXPECT_EQ(d.doubleForKey("D"), 0.5);
  EXPECT_EQ(d.intForKey("I"), -12);
  auto c = d.colorForKey("C");
  ASSERT_TRUE(c);
  EXPECT_EQ(*c, Color::calibratedRGB(1, 0, 0, 0.5f));
  d.setDouble(1.0 / 3, "Third");
  // Sixteen decimals store 0.3333333333333333, about 3.3e-17 short of a third, hence a tolerance
  // instead of equality.
  EXPECT_NEAR(d.doubleForKey("Third"), 1.0 / 3, 1e-16);
}

// No getter may fail on an odd entry: each gives false, zero or no colour instead.
TEST(EngineData, TypedGettersTolerateWhatIsStored) {
  auto d = EngineData::engineDataFromDescription(
      "{ yes = yEs; one = 1; text = abc; num = \"  42.75abc\"; neg = -7; list = (Yes, 1); dict = { a = b; }; "
      "data = <0102>; color = \"rgb 0 1 0\"; badColor = \"HSB 1 1 1\"; }");
  struct Case {
    const char* key;
    bool b;
    double dbl;
    int i;
  };
  // Only "yes", in whatever case, is true, so the text "1" counts as false. Numbers skip leading
  // blanks and stop at the first character that does not fit: "  42.75abc" reads as 42.75, and as
  // 42 for an integer. Lists, dictionaries, raw data and missing keys all read as false and zero.
  const Case cases[] = {
      {"yes", true, 0, 0},    {"one", false, 1, 1},    {"text", false, 0, 0}, {"num", false, 42.75, 42},
      {"neg", false, -7, -7}, {"list", false, 0, 0},   {"dict", false, 0, 0}, {"data", false, 0, 0},
      {"missing", false, 0, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(d->boolForKey(c.key), c.b) << c.key;
    EXPECT_EQ(d->doubleForKey(c.key), c.dbl) << c.key;
    EXPECT_EQ(d->intForKey(c.key), c.i) << c.key;
  }
  // The tag is accepted in lower case, and a colour without an alpha part is opaque.
  EXPECT_EQ(d->colorForKey("color"), Color::calibratedRGB(0, 1, 0, 1));
  EXPECT_FALSE(d->colorForKey("badColor"));
  EXPECT_FALSE(d->colorForKey("list"));
  EXPECT_FALSE(d->colorForKey("missing"));
}

TEST(EngineData, ObjectsTitlesAndComments) {
  EngineData d;
  // Setting nil under a new key stores no entry, so the count stays 0.
  d.setObject(PlistValue(), "Nil");
  EXPECT_EQ(d.dictionary().count(), 0u);
  // A missing comment reads as empty text, while a missing title or module is an absent optional;
  // callers must test those two before use.
  EXPECT_EQ(d.comment(), "");
  EXPECT_FALSE(d.title());
  EXPECT_FALSE(d.module());
  d.setComment("Soft edges");
  d.setTitle("Blur");
  d.setObject(PlistValue(PlistValue::Array{PlistValue("a")}), "List");
  EXPECT_EQ(d.comment(), "Soft edges");
  EXPECT_EQ(d.title(), "Blur");
  // The title is an ordinary entry under "ActionTitle", so it travels with the dictionary into
  // text and files.
  EXPECT_EQ(d.objectForKey("ActionTitle"), PlistValue("Blur"));
  EXPECT_EQ(d.objectForKey("List").count(), 1u);
  d.setObject(PlistValue(), "List");  // a nil value changes nothing
  EXPECT_EQ(d.objectForKey("List").count(), 1u);
  // Removal is the way to drop an entry, since setting nil leaves the old one in place.
  d.removeObjectForKey("List");
  EXPECT_TRUE(d.objectForKey("List").isNil());
  EXPECT_EQ(d.dragType(), "EngineType");
  EXPECT_FALSE(d.isMaskAction());

  // A data made for a root name starts with the module name as its single entry; other parameters
  // read as defaults until they are set.
  auto m = EngineData::engineDataForRootName("GaussianBlur");
  EXPECT_EQ(m->module(), "GaussianBlur");
  EXPECT_EQ(m->dictionary().count(), 1u);
}

TEST(EngineData, EqualityIgnoresTheDateAndTheBrowserPath) {
  auto a = EngineData::engineDataForRootName("Blur");
  a->setDouble(2.5, "Radius");
  auto b = a->copy();
  EXPECT_TRUE(a->isEqual(*b));
  // These two keys are added to b alone. The dictionaries now differ in size, yet the data must
  // still compare equal, in both directions.
  b->setObject(PlistValue("2001-01-01 00:00:00 +0000"), "UpdateTime");
  b->setObject(PlistValue("/Shelf/Blur"), "EnginePathInBrowser");
  EXPECT_TRUE(a->isEqual(*b));
  EXPECT_TRUE(*b == *a);
  b->setComment("different");
  EXPECT_FALSE(a->isEqual(*b));

  // The classes are not compared.
  ActionData action;
  // Going through the description gives the action the same entries as a, so the class is the one
  // difference left.
  action.setDescription(a->description());
  EXPECT_TRUE(action.isEqual(*a));
}

// A copy made through the base class must still be the derived class and must share no entries
// with its source.
TEST(EngineData, CopiesKeepTheirClassAndTheirOwnDictionary) {
  auto action = ActionData::engineDataForRootName("Blur");
  std::shared_ptr<EngineData> copy = action->copy();
  EXPECT_TRUE(dynamic_cast<ActionData*>(copy.get()));
  copy->setDouble(0.25, "Intensity");
  // The action has no "Intensity" entry and reads the default 1.0. If the copy shared its
  // dictionary, this would give 0.25.
  EXPECT_EQ(action->intensity(), 1.0);
  EXPECT_EQ(static_cast<ActionData&>(*copy).intensity(), 0.25);
  EXPECT_FALSE(dynamic_cast<ActionData*>(EngineData().copy().get()));
}

TEST(EngineData, TextForms) {
  struct Case {
    const char* text;
    size_t entries;
  };
  // The count covers top-level entries only, so the nested Spline dictionary is one entry. The
  // rows with 0 mix empty text with text that is no dictionary. A broken end spoils the whole
  // text: "{ a = b; " and "{ a = b; } trailing" keep nothing, not even the entry that was
  // complete.
  const Case cases[] = {
      {"{ a = b; c = \"two words\"; }", 2},
      {"{ Spline = { SplineClass = HVLinearSpline; Coordinate1 = \"0 1\"; }; List = (1, 2); }", 2},
      {"{}", 0},
      {"", 0},
      {"(a, b)", 0},
      {"\"just a string\"", 0},
      {"{ a = b; ", 0},
      {"{ a = ; }", 0},
      {"not a property list {", 0},
      {"{ a = b; } trailing", 0},
  };
  for (const Case& c : cases) {
    auto d = EngineData::engineDataFromDescription(c.text);
    EXPECT_EQ(d->dictionary().count(), c.entries) << c.text;
    // Even after a failed parse the data holds an empty dictionary, not nil, so later setters have
    // something to write into.
    EXPECT_TRUE(d->dictionary().isDictionary()) << c.text;
    // The text of a data reads back to an equal data.
    EXPECT_TRUE(EngineData::engineDataFromDescription(d->description())->isEqual(*d)) << c.text;
  }
  // setDescription replaces every entry.
  EngineData d;
  d.setTitle("old");
  d.setDescription("{ ActionTitle = new; }");
  EXPECT_EQ(d.title(), "new");
  // A failed parse empties the data; the title "new" from the previous call does not survive it.
  d.setDescription("garbage (");
  EXPECT_EQ(d.dictionary().count(), 0u);
  // The level changes nothing in the text.
  EXPECT_EQ(d.descriptionForLevel(3), d.description());
  EXPECT_EQ(d.stringForEngineData(), d.description());
}

TEST(EngineData, DatesReadBackExactly) {
  const auto now = system_clock::now();
  const auto text = valuetext::dateDescription(now);
  EXPECT_TRUE(std::regex_match(text, std::regex(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d [+-]\d{4})"))) << text;
  // The text holds whole seconds, so the fraction of now has to be dropped before comparing. The
  // offset in the text makes the result independent of the local zone.
  EXPECT_EQ(valuetext::dateFromDescription(text), floor<seconds>(now));

  {
    // A zone with a half-hour offset and one west of UTC.
    testsupport::ScopedEnv india("TZ", "IST-5:30");
    // POSIX zone strings count the offset west of UTC, so "IST-5:30" lies east of it: 13:45:12
    // plus 5:30 gives 19:15:12. The date is a leap day, which the reader must accept.
    const auto t = sys_days(2024y / February / 29) + 13h + 45min + 12s;
    EXPECT_EQ(valuetext::dateDescription(t), "2024-02-29 19:15:12 +0530");
    EXPECT_EQ(valuetext::dateFromDescription("2024-02-29 19:15:12 +0530"), t);
  }
  {
    testsupport::ScopedEnv west("TZ", "XST8");
    // "XST8" is eight hours west, so 23:59:59 UTC is written as 15:59:59 on the same day.
    const auto t = sys_days(1999y / December / 31) + 23h + 59min + 59s;
    EXPECT_EQ(valuetext::dateDescription(t), "1999-12-31 15:59:59 -0800");
    EXPECT_EQ(valuetext::dateFromDescription(valuetext::dateDescription(t)), t);
  }
  // The whole text must match, and each field must be in range. February 29 fails because 2023 is
  // no leap year, and an offset of 60 minutes fails like a minute of 60. A missing zone or sign, a
  // trailing blank, a "T" between date and time and a two-digit year are refused as well.
  for (const char* bad : {"", "2023-02-29 10:00:00 +0000", "2024-13-01 10:00:00 +0000", "2024-01-01 24:00:00 +0000",
                          "2024-01-01 10:60:00 +0000", "2024-01-01 10:00:00 +0060", "24-01-01 10:00:00 +0000",
                          "2024-01-01 10:00:00", "2024-01-01 10:00:00 +0000 ", "2024-01-01T10:00:00 +0000",
                          "2024-01-01 10:00:00 0000", "2024-0a-01 10:00:00 +0000"})
    EXPECT_FALSE(valuetext::dateFromDescription(bad)) << bad;
}

TEST(EngineData, TouchAndLastModified) {
  EngineData d;
  // The stamp has whole seconds, so an unrounded time taken here could be later than the date it
  // is compared with.
  const auto before = floor<seconds>(system_clock::now());
  auto date = d.lastModified();  // adds the key first
  const auto after = system_clock::now();
  EXPECT_TRUE(d.objectForKey("UpdateTime").isString());
  ASSERT_TRUE(date);
  EXPECT_GE(*date, before);
  EXPECT_LE(*date, after);

  d.setObject(PlistValue("2020-05-17 08:30:00 +0200"), "UpdateTime");
  // The offset is taken off when reading: 08:30 at +0200 is 06:30 UTC.
  EXPECT_EQ(d.lastModified(), sys_days(2020y / May / 17) + 6h + 30min);
  d.setObject(PlistValue("last tuesday"), "UpdateTime");
  // Only a missing key is filled in by lastModified. An entry that is present but unreadable gives
  // no date and stays as it is.
  EXPECT_FALSE(d.lastModified());
  EXPECT_EQ(d.objectForKey("UpdateTime"), PlistValue("last tuesday"));  // not replaced
  d.setObject(PlistValue(PlistValue::Array{}), "UpdateTime");
  EXPECT_FALSE(d.lastModified());
  // Unlike lastModified, touch replaces whatever is stored, here an array.
  d.touch();
  EXPECT_TRUE(d.lastModified());
}

// Writes a data whose texts hold characters that the property-list syntax itself uses, then reads
// it back through both classes.
TEST(EngineData, FilesReadBackEqual) {
  const std::string dir = testsupport::makeTempDir("params");
  auto data = ActionData::engineDataForRootName("GaussianBlur");
  // The quotes and the line break must be escaped on writing, as must the braces, semicolon and
  // equals sign in the comment, or the file would no longer parse as one dictionary.
  data->setTitle("Soft \"focus\"\n");
  data->setComment("ünïcode; { braces } = and (parens)");
  data->setDouble(3.25, "Radius");
  data->setColor(Color::deviceCMYK(0, 0.5f, 1, 0.25f, 1), "Ink");
  data->setObject(PlistValue(PlistValue::Dictionary{{"SplineClass", PlistValue("HVLinearSpline")}}), "Curve");
  data->touch();
  const std::string path = dir + "/Blur.ovaction";
  ASSERT_TRUE(data->writeEngineDataToFile(path));
  auto back = ActionData::engineDataFromFile(path);
  EXPECT_TRUE(back->isEqual(*data));
  // isEqual skips the date, so this stricter comparison is what shows that "UpdateTime" was saved
  // too.
  EXPECT_EQ(back->dictionary(), data->dictionary());  // the date as well
  EXPECT_EQ(back->lastModified(), data->lastModified());
  // The class comes from the function that was called, not from the file: the same file read
  // through EngineData gives a plain EngineData with equal entries.
  auto asEngine = EngineData::engineDataFromFile(path);
  EXPECT_FALSE(dynamic_cast<ActionData*>(asEngine.get()));
  EXPECT_TRUE(asEngine->isEqual(*data));

  // Writing over an existing file replaces it; a missing folder fails.
  data->setTitle("second");
  ASSERT_TRUE(data->writeEngineDataToFile(path));
  EXPECT_EQ(EngineData::engineDataFromFile(path)->title(), "second");
  // Missing folders are not created, and the failure is reported through the return value.
  EXPECT_FALSE(data->writeEngineDataToFile(dir + "/no/such/folder/x.ovengine"));
}

// Reading never returns null here: each unusable path or content gives a data that behaves like a
// new one.
TEST(EngineData, BadFilesGiveEmptyDataWithDefaults) {
  const std::string dir = testsupport::makeTempDir("bad");
  struct Case {
    const char* name;
    std::string content;
  };
  // The array and the string are valid property lists but no dictionaries. The truncated file has
  // a complete Intensity entry of 0.5, which must be dropped with the rest. The junk content
  // passes its length explicitly, because a literal alone would end at its first zero byte. The
  // last two rows nest far deeper than a parser that recurses without a limit could follow.
  const Case cases[] = {
      {"empty.ovaction", ""},
      {"array.ovaction", "(Intensity, 0.5)"},
      {"string.ovaction", "\"{ Intensity = 0.5; }\""},
      {"truncated.ovaction", "{ Intensity = 0.5; Compositing = Add"},
      {"junk.ovaction", std::string("\x00\xff\xfe{=;\x01", 8)},
      {"unbalanced.ovaction", std::string(10000, '{')},
      {"nested.ovaction", std::string(100000, '(') + std::string(100000, ')')},
  };
  auto expectDefaults = [](const ActionData& d, const std::string& what) {
    // The dictionary must stay empty, so the defaults below come from the getters and are not
    // entries that a later save would write.
    EXPECT_EQ(d.dictionary().count(), 0u) << what;
    EXPECT_EQ(d.intensity(), 1.0) << what;
    EXPECT_EQ(d.compositing(), "Copy") << what;
    EXPECT_EQ(d.filtering(), "All") << what;
    EXPECT_EQ(d.boundsType(), "Marquee") << what;
    EXPECT_FALSE(d.isMaskAction()) << what;
    EXPECT_FALSE(d.canDefineMask()) << what;
    EXPECT_FALSE(d.title()) << what;
  };
  for (const Case& c : cases) {
    const std::string path = dir + "/" + c.name;
    writeText(path, c.content);
    expectDefaults(*ActionData::engineDataFromFile(path), c.name);
  }
  expectDefaults(*ActionData::engineDataFromFile(dir + "/missing.ovaction"), "missing");
  expectDefaults(*ActionData::engineDataFromFile(dir), "a folder");
  // This device never reports an end, so a reader that simply reads until the end of the file
  // would not return.
  expectDefaults(*ActionData::engineDataFromFile("/dev/zero"), "a device");
  // Too big to be a parameter file: not read at all.
  const std::string huge = dir + "/huge.ovaction";
  writeText(huge, "{ Intensity = 0.5; }");
  // Grows the file with zero bytes to one byte above the limit, the smallest size that exceeds it.
  std::filesystem::resize_file(huge, EngineData::maxFileSize + 1);
  expectDefaults(*ActionData::engineDataFromFile(huge), "huge");
}

// The file parses as a dictionary, but each entry has a kind its getter cannot use.
TEST(EngineData, WrongTypesInAFileReadAsDefaults) {
  const std::string dir = testsupport::makeTempDir("types");
  const std::string path = dir + "/types.ovaction";
  writeText(path,
            "{ Intensity = (1); Compositing = { a = Add; }; Filtering = <00ff>; Bounds = (Layer); "
            "IsMaskAction = (Yes); CanBeMaskAction = { Yes = Yes; }; ActionTitle = (x); ModuleName = <00>; "
            "Comment = {}; UpdateTime = (); }");
  auto d = ActionData::engineDataFromFile(path);
  // All ten entries are kept. Falling back happens when a value is read, not when the file is
  // loaded, so saving this data again would not lose them.
  EXPECT_EQ(d->dictionary().count(), 10u);
  EXPECT_EQ(d->intensity(), 1.0);
  EXPECT_EQ(d->compositingTag(), 6);
  EXPECT_EQ(d->filteringTag(), 11);
  EXPECT_EQ(d->boundsTypeTag(), 2);
  EXPECT_FALSE(d->isMaskAction());
  EXPECT_FALSE(d->canDefineMask());
  EXPECT_FALSE(d->title());
  EXPECT_FALSE(d->module());
  EXPECT_EQ(d->comment(), "");
  EXPECT_FALSE(d->lastModified());
}

TEST(EngineData, ArchivesHoldTheDictionary) {
  auto data = ActionData::engineDataForRootName("Blur");
  // A nested raw data value with the bytes 0 and 255 checks that the archive does not cut its text
  // at a zero byte.
  data->setObject(PlistValue(PlistValue::Array{PlistValue("a"), PlistValue(PlistValue::Data{0, 255})}), "List");
  data->touch();
  const auto bytes = Archiver::archivedDataWithRootObject(data);
  auto back = Unarchiver::unarchiveObjectWithData<EngineData>(bytes);
  ASSERT_TRUE(back);
  // The archive records the class, so asking for the base class still gives back the derived
  // object.
  EXPECT_TRUE(dynamic_cast<ActionData*>(back.get()));
  EXPECT_EQ(back->dictionary(), data->dictionary());
  auto plain = Unarchiver::unarchiveObjectWithData<EngineData>(
      Archiver::archivedDataWithRootObject(std::make_shared<EngineData>()));
  ASSERT_TRUE(plain);
  EXPECT_FALSE(dynamic_cast<ActionData*>(plain.get()));
  EXPECT_EQ(plain->dictionary().count(), 0u);
  // An engine data is not an action data.
  EXPECT_FALSE(Unarchiver::unarchiveObjectWithData<ActionData>(
      Archiver::archivedDataWithRootObject(std::make_shared<EngineData>())));
  // Every shorter piece of the archive, from no bytes to all but the last, must give null and not
  // a half-filled data.
  for (size_t n = 0; n < bytes.size(); ++n)
    EXPECT_FALSE(Unarchiver::unarchiveObjectWithData<EngineData>(
        std::vector<uint8_t>(bytes.begin(), bytes.begin() + static_cast<ptrdiff_t>(n))));
}

namespace {
// An archive whose text is no dictionary.
class ForgedData : public EngineData {
 public:
  // Replaces only the writing side, so the archive holds this text where a real data writes its
  // dictionary, and the inherited reading code meets it.
  std::string text;
  void encodeWithCoder(Archiver& coder) const override { coder.encodeString(text); }
};
}  // namespace
// The class must be registered, otherwise the archive could be refused for its unknown class and
// the test would say nothing about the text.
OV_REGISTER_ARCHIVABLE(ForgedData, 0, EngineData)

TEST(EngineData, ArchivesWhoseTextIsNoDictionaryAreRefused) {
  // Stricter than engineDataFromDescription, which turns the same texts into an empty data: here
  // even empty text yields no object.
  for (const char* text : {"(a, b)", "\"string\"", "{ a = ", ""}) {
    auto f = std::make_shared<ForgedData>();
    f->text = text;
    EXPECT_FALSE(Unarchiver::unarchiveObjectWithData<EngineData>(Archiver::archivedDataWithRootObject(f))) << text;
  }
}
