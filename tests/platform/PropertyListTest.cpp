/*
 * Checks the text form of property lists in both directions, the value type behind it, strings
 * tables and files. Most tests compare a parsed text with a value built by hand. The writer is
 * checked twice: against exact text for its layout, and by feeding its output back to the parser,
 * so a change to quoting or escapes must be made on both sides. Damaged input must give an empty
 * result and not a partial value.
 */
#include "platform/PropertyList.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

using Dict = PlistValue::Dictionary;
using Arr = PlistValue::Array;
using Bytes = PlistValue::Data;

// Reports a text that does not parse and then goes on with nil, so that a table loop still reaches
// its remaining cases instead of reading an empty optional.
PlistValue parse(std::string_view text) {
  auto v = PropertyList::fromText(text);
  EXPECT_TRUE(v) << "did not parse: " << text;
  return v.value_or(PlistValue());
}

// The text is a C string and ends at its first zero byte. Input with zeros inside, such as UTF-16,
// has to be passed as a std::string with its length.
struct ParseCase {
  const char* text;
  PlistValue expected;
};

// Worked example for the surrogate pair \UD83D\UDE00: 0x10000 + (0x3D << 10) + 0x200 = 0x1F600,
// which takes the four bytes F0 9F 98 80. A half without its partner becomes U+FFFD, the bytes EF
// BF BD, and the text after it is still read.
TEST(PropertyList, ReadsEveryKindOfValue) {
  const ParseCase cases[] = {
      {"abc", "abc"},
      {"a_b.c/d$e:f-g+h9", "a_b.c/d$e:f-g+h9"},
      {"  \"a b\"  ", "a b"},
      {"\"\"", ""},
      {R"("\n\t\r\"\\\'\a\b\f\v\q")", "\n\t\r\"\\'\a\b\f\vq"},
      {R"("\101\102\0103")", "AB\b3"},  // octal takes at most three digits
      {R"("\351")", "\xC3\xA9"},        // octal above 0x7F is Latin-1
      {R"("\U00e9\U41")", "\xC3\xA9" "A"},
      {R"("\UD83D\UDE00")", "\xF0\x9F\x98\x80"},  // surrogate pair
      // Each side of every boundary between the UTF-8 lengths.
      {R"("\U007f")", "\x7F"},
      {R"("\U0080")", "\xC2\x80"},
      {R"("\U07FF")", "\xDF\xBF"},
      {R"("\U0800")", "\xE0\xA0\x80"},
      {R"("\UFFFF")", "\xEF\xBF\xBF"},
      {R"("\UD800\UDC00")", "\xF0\x90\x80\x80"},
      {R"("\UDBFF\UDFFF")", "\xF4\x8F\xBF\xBF"},
      {R"("\UD800x\UDC00")", "\xEF\xBF\xBDx\xEF\xBF\xBD"},  // lone halves
      {R"("\Uzz")", "Uzz"},
      {"\"two\nlines \xC3\xA9\"", "two\nlines \xC3\xA9"},
      {"<0aFF 10\n20>", PlistValue(Bytes{0x0a, 0xff, 0x10, 0x20})},
      {"<>", PlistValue(Bytes{})},
      {"()", PlistValue(Arr{})},
      {"(a, \"b c\", (), {})", PlistValue(Arr{"a", "b c", PlistValue(Arr{}), PlistValue(Dict{})})},
      {"(a, b,)", PlistValue(Arr{"a", "b"})},
      {"{}", PlistValue(Dict{})},
      {"{ a = b; c = (x); d = { e = <00>; }; }",
       PlistValue(Dict{{"a", "b"}, {"c", PlistValue(Arr{"x"})}, {"d", PlistValue(Dict{{"e", PlistValue(Bytes{0})}})}})},
      {"{ a = b }", PlistValue(Dict{{"a", "b"}})},  // the last ';' may be missing
      {"{ a = 1; a = 2; }", PlistValue(Dict{{"a", "2"}})},
      {"{ \"k y\" = v; }", PlistValue(Dict{{"k y", "v"}})},
      {"/* c */ { // line\n a = b; /* x */ } // end", PlistValue(Dict{{"a", "b"}})},
      {"{ a = b//c; }", PlistValue(Dict{{"a", "b//c"}})},  // inside a bare string it is no comment
      {"\xEF\xBB\xBF(x)", PlistValue(Arr{"x"})},
  };
  for (const auto& c : cases) EXPECT_EQ(parse(c.text), c.expected) << c.text;
}

TEST(PropertyList, DictionariesWithoutOuterBraces) {
  // As class descriptions are written: entries of any kind to the end.
  const ParseCase cases[] = {
      {"Vendor = Hollvane;\nInfo = { Version = 2; Kinds = (a, b); };\n\"Icon\" = <00ff>;\n",
       PlistValue(Dict{{"Vendor", "Hollvane"},
                       {"Info", PlistValue(Dict{{"Version", "2"}, {"Kinds", PlistValue(Arr{"a", "b"})}})},
                       {"Icon", PlistValue(Bytes{0x00, 0xff})}})},
      {"/* head */ a = b; // tail", PlistValue(Dict{{"a", "b"}})},
      {"\xEF\xBB\xBF" "a = (x);", PlistValue(Dict{{"a", PlistValue(Arr{"x"})}})},
  };
  for (const auto& c : cases) EXPECT_EQ(parse(c.text), c.expected) << c.text;
  // Without outer braces the last ';' is required: "a = { b = c; }" fails for want of it, although
  // "{ a = b }" is accepted. An empty entry or a stray closing brace also fails the whole text.
  for (const char* text : {"a = { b = c; }", "a = b; c", "a = b; ;", "a = b; }", "a = {;"})
    EXPECT_FALSE(PropertyList::fromText(text)) << text;
}

TEST(PropertyList, Utf16BehindAByteOrderMark) {
  // "K\u00e9y" = "\U0001F600 v"; in both byte orders.
  const std::u16string text = u"\"K\u00e9y\" = \"\U0001F600 v\";\n";
  // Puts the byte order mark first and then two bytes for each UTF-16 unit. U+1F600 is two units
  // in the text, so it comes out as a surrogate pair without special handling.
  auto encode = [&](bool little) {
    std::string out = little ? "\xFF\xFE" : "\xFE\xFF";
    for (char16_t u : text) {
      // For U+00E9 lo is 0xE9 and hi is 0. Appending single characters keeps such zero bytes,
      // which appending a C string would lose.
      const char lo = static_cast<char>(u & 0xFF), hi = static_cast<char>(u >> 8);
      out += little ? lo : hi;
      out += little ? hi : lo;
    }
    return out;
  };
  // The same content is expected twice, as a plain map from the strings reader and as a dictionary
  // from the general one, because both must recognise the byte order mark.
  const std::map<std::string, std::string> expected{{"K\xC3\xA9y", "\xF0\x9F\x98\x80 v"}};
  const PlistValue expectedValue{Dict{{"K\xC3\xA9y", "\xF0\x9F\x98\x80 v"}}};
  namespace fs = std::filesystem;
  const fs::path dir = testsupport::makeTempDir("plist16");
  for (const bool little : {true, false}) {
    SCOPED_TRACE(little ? "little-endian" : "big-endian");
    const std::string bytes = encode(little);
    EXPECT_EQ(PropertyList::stringsFromText(bytes), expected);
    EXPECT_EQ(PropertyList::fromText(bytes), expectedValue);
    const std::string path = (dir / "Main.strings").string();
    {
      // Binary mode keeps a newline byte from being expanded on platforms that do so, which would
      // shift the byte pairs after it. The temporary stream is closed at the end of the statement,
      // before the file is read.
      std::ofstream(path, std::ios::binary) << bytes;
    }
    EXPECT_EQ(PropertyList::readStringsFile(path), expected);
    EXPECT_EQ(PropertyList::readFile(path), expectedValue);
    // An odd number of bytes is damaged text.
    EXPECT_FALSE(PropertyList::stringsFromText(bytes + '\n'));
    // The added newline is a single byte, half a unit, and must fail the text instead of being
    // dropped.
    EXPECT_FALSE(PropertyList::fromText(bytes + '\n'));
  }
  // A lone surrogate reads as the replacement character.
  EXPECT_EQ(PropertyList::fromText(std::string("\xFF\xFE\"\0\x00\xD8\"\0", 8)), PlistValue("\xEF\xBF\xBD"));
  fs::remove_all(dir);
}

// Texts that must be refused as a whole, even where a valid value comes first, as in "{ a = b; }
// x". A key alone, as in "a;", fails here, while a strings table accepts "Same"; and maps the key
// to itself.
TEST(PropertyList, DamagedTextIsNil) {
  const char* cases[] = {
      "",          "  \n",       "/* never closed", "// only a comment", "\"abc",  "\"abc\\",
      "{ a = b; ", "{ a b; }",   "{ a = ; }",       "{ a = b;; }",       "( a b )", "(a,,b)",
      "(",         ")",          "=",               "<0a1>",             "<0g>",    "<0a",
      "a b",       "{ (a) = b; }", "{ a = b; } x",  "\"a\" \"b\"",       "*",       "a;",
      "{ <00> = b; }",
  };
  for (const char* text : cases) EXPECT_FALSE(PropertyList::fromText(text)) << text;
}

TEST(PropertyList, NestingIsBounded) {
  // Builds depth opening brackets followed by as many closing ones. Since the text is balanced,
  // only its depth can make it fail: kMaxDepth levels are still accepted and one more is not.
  auto nested = [](int depth, char open, const char* close) {
    std::string s(static_cast<size_t>(depth), open);
    for (int i = 0; i < depth; ++i) s += close;
    return s;
  };
  EXPECT_TRUE(PropertyList::fromText(nested(PropertyList::kMaxDepth, '(', ")")));
  EXPECT_FALSE(PropertyList::fromText(nested(PropertyList::kMaxDepth + 1, '(', ")")));

  // Dictionaries need a key at each level, so the text is made by hand: two levels would be
  // {a={a=x;};}. This shows that the limit holds for them too.
  std::string dicts;
  for (int i = 0; i < PropertyList::kMaxDepth + 1; ++i) dicts += "{a=";
  dicts += "x";
  for (int i = 0; i < PropertyList::kMaxDepth + 1; ++i) dicts += ";}";
  EXPECT_FALSE(PropertyList::fromText(dicts));
  // Far deeper than any stack would survive unbounded.
  EXPECT_FALSE(PropertyList::fromText(std::string(1 << 20, '(')));
  // These 1 << 20 open braces would be refused as unclosed in any case; what matters is that the
  // parser returns instead of exhausting the stack.
  EXPECT_FALSE(PropertyList::fromText(std::string(1 << 20, '{')));
}

TEST(PropertyList, WrittenTextReadsBackEqual) {
  // Strings that need quotes or escapes, look like other syntax, or sit at the edges of the UTF-8
  // lengths. The one with a zero inside is given its length, since a C string would end at the
  // zero.
  const std::string awkward[] = {
      "",        "plain",  "a b",     "//x",       "/x",          "a;b",  "x=y", "(",       "\"q\"",
      "back\\",  "\r\n\t", "\x01\x7f", std::string("nul\0in", 6), "\xC3\xA9t\xC3\xA9", "\xFF\xFE raw", "*/",
      "<00>",    "{}",     "a,b",     "#hash",     "-",           "$:+/.",
      "\x7F", "\xC2\x80", "\xDF\xBF", "\xE0\xA0\x80", "\xEF\xBF\xBF", "\xF0\x90\x80\x80", "\xF4\x8F\xBF\xBF",
  };
  PlistValue dict{Dict{}};
  PlistValue arr{Arr{}};
  for (const auto& s : awkward) {
    EXPECT_EQ(parse(PropertyList::toText(PlistValue(s))), PlistValue(s)) << s;
    // Each string serves as a key too, with a value that differs from it, so a key and value mixed
    // up on the way would show.
    dict.setObjectForKey(s, PlistValue(s + "!"));
    arr.addObject(PlistValue(s));
  }
  // Nine bytes of data cross two group borders, because the writer puts a space after each four
  // bytes. The empty containers and empty data must keep their kinds and not come back as nil or
  // as a string.
  PlistValue nested{Dict{{"list", arr},
                         {"bytes", PlistValue(Bytes{0, 1, 2, 3, 4, 5, 6, 7, 0xfe})},
                         {"empty", PlistValue(Bytes{})},
                         {"inner", dict},
                         {"none", PlistValue(Arr{})},
                         {"nothing", PlistValue(Dict{})}}};
  for (const PlistValue& v : {dict, arr, nested, PlistValue(Arr{nested, nested})})
    EXPECT_EQ(parse(PropertyList::toText(v)), v) << PropertyList::toText(v);
}

// Fixes the exact output. A control character is written with three octal digits, \001, and as the
// reader takes at most three, a digit that follows it stays a character of its own.
TEST(PropertyList, QuotesOnlyWhatIsNotABareString) {
  EXPECT_EQ(PropertyList::toText(PlistValue("NSExecutable")), "NSExecutable");
  EXPECT_EQ(PropertyList::toText(PlistValue("1.5")), "1.5");
  EXPECT_EQ(PropertyList::toText(PlistValue("a b")), "\"a b\"");
  EXPECT_EQ(PropertyList::toText(PlistValue("")), "\"\"");
  EXPECT_EQ(PropertyList::toText(PlistValue("tab\there")), "\"tab\\there\"");
  EXPECT_EQ(PropertyList::toText(PlistValue("\x01")), "\"\\001\"");
  EXPECT_EQ(PropertyList::toText(PlistValue(Bytes{0xde, 0xad, 0xbe, 0xef, 0x01})), "<deadbeef 01>");
  // Four spaces for each level; array elements are separated by commas with none after the last,
  // while dictionary entries each end with a semicolon.
  EXPECT_EQ(PropertyList::toText(PlistValue(Dict{{"k", PlistValue(Arr{"a", "b"})}})),
            "{\n    k = (\n        a,\n        b\n    );\n}");
  // Nil has no text form: left out of containers, empty on its own.
  EXPECT_EQ(PropertyList::toText(PlistValue(Arr{"a", PlistValue(), "b"})), PropertyList::toText(PlistValue(Arr{"a", "b"})));
  EXPECT_EQ(PropertyList::toText(PlistValue()), "");
}

TEST(PlistValue, DictionaryAndArrayAccess) {
  PlistValue v;
  EXPECT_TRUE(v.isNil());
  // Looking up a key in nil gives nil again, so lookups can be chained without a test at each
  // step.
  EXPECT_TRUE(v.objectForKey("x").isNil());
  v.setObjectForKey("a", "1");  // nil becomes a dictionary
  ASSERT_TRUE(v.isDictionary());
  EXPECT_EQ(v.objectForKey("a"), PlistValue("1"));
  EXPECT_TRUE(v.objectForKey("b").isNil());
  EXPECT_EQ(v.count(), 1u);

  PlistValue copy = v;
  copy.setObjectForKey("b", "2");
  copy.setObjectForKey("a", PlistValue());  // nil removes
  EXPECT_EQ(v, PlistValue(Dict{{"a", "1"}}));  // the copy's changes stay its own
  EXPECT_EQ(copy, PlistValue(Dict{{"b", "2"}}));
  // Removing the last entry leaves an empty dictionary, and removing a key that is not there
  // changes nothing.
  copy.removeObjectForKey("b");
  copy.removeObjectForKey("missing");
  EXPECT_EQ(copy.count(), 0u);

  // A string is not turned into a container as nil is: both changes are ignored. Reading a value
  // as another kind gives an empty result instead of failing.
  PlistValue s("text");
  s.setObjectForKey("a", "1");
  s.addObject("x");
  EXPECT_EQ(s, PlistValue("text"));
  EXPECT_EQ(s.count(), 0u);
  EXPECT_TRUE(s.asDictionary().empty());
  EXPECT_TRUE(s.asData().empty());
  EXPECT_EQ(PlistValue(Bytes{1}).asString(), "");

  PlistValue a;
  // Nil becomes an array on the first addObject. The nil added next is dropped, which is why a
  // holds one element and not two.
  a.addObject("x");
  a.addObject(PlistValue());
  PlistValue a2 = a;
  a2.addObject("y");
  EXPECT_EQ(a.count(), 1u);
  EXPECT_EQ(a2.objectAtIndex(1), PlistValue("y"));
  // An index past the end, here 2 with two elements, gives nil.
  EXPECT_TRUE(a2.objectAtIndex(2).isNil());

  // Equality looks at the kind first: a string differs from an array holding just that string, and
  // an empty string differs from nil.
  EXPECT_NE(PlistValue("a"), PlistValue(Arr{"a"}));
  EXPECT_NE(PlistValue(""), PlistValue());
  EXPECT_NE(PlistValue(Dict{{"a", "1"}}), PlistValue(Dict{{"a", "2"}}));
  // The cast picks the constructor for C strings; a null pointer gives nil, not an empty string.
  EXPECT_TRUE(PlistValue(static_cast<const char*>(nullptr)).isNil());
}

TEST(PropertyList, StringsTables) {
  // Of two entries with the same key the later one wins, and keys may be written without quotes.
  auto t = PropertyList::stringsFromText(
      "\xEF\xBB\xBF/* header */\n"
      "\"Cancel\" = \"Abbrechen\";\n"
      "// a line comment\n"
      "Untitled = \"Ohne Titel\";\n"
      "\"Same\";\n"
      "\"Esc\" = \"a\\nb \\\"q\\\"\";\n"
      "\"Cancel\" = \"Again\";");
  ASSERT_TRUE(t);
  // The extra parentheses keep the preprocessor from splitting the macro argument at the commas
  // inside the map.
  EXPECT_EQ(*t, (std::map<std::string, std::string>{
                    {"Cancel", "Again"}, {"Untitled", "Ohne Titel"}, {"Same", "Same"}, {"Esc", "a\nb \"q\""}}));
  // A table with nothing but comments is valid and empty, whereas fromText refuses a text without
  // a value.
  EXPECT_EQ(PropertyList::stringsFromText("  /* nothing */ "), (std::map<std::string, std::string>{}));

  // One bad entry fails the whole table. Values must be strings, and the ';' is required after the
  // last entry as well.
  const char* bad[] = {"\"a\" = \"b\"", "\"a\" = { };", "\"a\" = (x);", "\"a\" = ;", "\"a\" \"b\";",
                       "\"a\" = \"b", "= \"b\";",    "\"a\" = <00>;", "/* open"};
  for (const char* text : bad) EXPECT_FALSE(PropertyList::stringsFromText(text)) << text;
}

TEST(PropertyList, FilesAreReplacedWhole) {
  namespace fs = std::filesystem;
  fs::path dir = testsupport::makeTempDir("plist");
  std::string path = (dir / "a.plist").string();
  PlistValue v{Dict{{"name", "x y"}, {"list", PlistValue(Arr{"1", "2"})}}};
  ASSERT_TRUE(PropertyList::writeFile(v, path));
  EXPECT_EQ(PropertyList::readFile(path), v);

  // Shares no key with the first value, so anything left over from the old file would make the
  // comparison fail.
  PlistValue w{Dict{{"other", "z"}}};
  ASSERT_TRUE(PropertyList::writeFile(w, path));
  EXPECT_EQ(PropertyList::readFile(path), w);
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);  // no temporary left

  // writeFile does not create folders that are missing.
  EXPECT_FALSE(PropertyList::writeFile(v, (dir / "missing" / "a.plist").string()));
  EXPECT_FALSE(PropertyList::readFile((dir / "none.plist").string()));
  { std::ofstream(dir / "bad.plist") << "{ a = "; }
  EXPECT_FALSE(PropertyList::readFile((dir / "bad.plist").string()));
  EXPECT_FALSE(PropertyList::readFile(dir.string()));  // a folder
}

}  // namespace
