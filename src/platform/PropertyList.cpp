/*
 * Implements a property-list value with its text reader, text writer and file access. Arrays and
 * dictionaries sit behind shared pointers and are copied when a shared one is about to change.
 * Reading first converts UTF-16 to UTF-8, then runs a recursive-descent parser whose methods
 * advance one common position and report failure as an empty optional that callers pass up.
 * Writing recurses over the value in the same way and quotes whatever the parser would not accept
 * bare. The file functions add a size cap when reading and an all-or-nothing replacement when
 * writing.
 */
#include "platform/PropertyList.h"

#include <QByteArray>
#include <QFile>
#include <QSaveFile>

#include <filesystem>
#include <new>
#include <system_error>

// ---- PlistValue -------------------------------------------------------------

namespace {
// The accessors below return references, so a value of another type needs a lasting empty object
// to refer to.
const std::string kEmptyString;
const PlistValue::Data kEmptyData;
const PlistValue::Array kEmptyArray;
const PlistValue::Dictionary kEmptyDictionary;
}  // namespace

PlistValue::PlistValue(std::string s) : v_(std::move(s)) {}
PlistValue::PlistValue(const char* s) {
  // A null pointer leaves the value nil, unlike "", which makes an empty string.
  if (s) v_ = std::string(s);
}
PlistValue::PlistValue(Data bytes) : v_(std::move(bytes)) {}
PlistValue::PlistValue(Array items) : v_(std::make_shared<Array>(std::move(items))) {}
PlistValue::PlistValue(Dictionary entries) : v_(std::make_shared<Dictionary>(std::move(entries))) {}

const std::string& PlistValue::asString() const {
  const auto* s = std::get_if<std::string>(&v_);
  return s ? *s : kEmptyString;
}

const PlistValue::Data& PlistValue::asData() const {
  const auto* d = std::get_if<Data>(&v_);
  return d ? *d : kEmptyData;
}

const PlistValue::Array& PlistValue::asArray() const {
  const auto* a = std::get_if<std::shared_ptr<Array>>(&v_);
  return a ? **a : kEmptyArray;
}

const PlistValue::Dictionary& PlistValue::asDictionary() const {
  const auto* d = std::get_if<std::shared_ptr<Dictionary>>(&v_);
  return d ? **d : kEmptyDictionary;
}

// Copy on write: storage shared with another value is duplicated first, so the change shows in
// this value alone. The copy is shallow, and nested containers stay shared until they are changed
// themselves. The value must already be an array, or std::get throws.
PlistValue::Array& PlistValue::mutableArray() {
  auto& p = std::get<std::shared_ptr<Array>>(v_);
  if (p.use_count() != 1) p = std::make_shared<Array>(*p);
  return *p;
}

// Detaches like mutableArray, with the same precondition for dictionaries.
PlistValue::Dictionary& PlistValue::mutableDictionary() {
  auto& p = std::get<std::shared_ptr<Dictionary>>(v_);
  if (p.use_count() != 1) p = std::make_shared<Dictionary>(*p);
  return *p;
}

PlistValue PlistValue::objectForKey(const std::string& key) const {
  const Dictionary& d = asDictionary();
  auto it = d.find(key);
  return it == d.end() ? PlistValue() : it->second;
}

// Setting nil removes the key, a nil receiver turns into a dictionary, and a receiver of another
// type is left alone. Because the argument is a copy, storing a dictionary in itself makes its
// storage shared; the detaching step then separates the two, and no cycle of shared pointers
// forms.
void PlistValue::setObjectForKey(const std::string& key, PlistValue value) {
  if (value.isNil()) {
    removeObjectForKey(key);
    return;
  }
  if (isNil()) v_ = std::make_shared<Dictionary>();
  if (!isDictionary()) return;
  mutableDictionary().insert_or_assign(key, std::move(value));
}

void PlistValue::removeObjectForKey(const std::string& key) {
  // Looking for the key first avoids copying shared storage when there is nothing to erase.
  if (!isDictionary() || !asDictionary().count(key)) return;
  mutableDictionary().erase(key);
}

PlistValue PlistValue::objectAtIndex(size_t index) const {
  const Array& a = asArray();
  // An index past the end gives nil, and so does a value that is not an array.
  return index < a.size() ? a[index] : PlistValue();
}

// Nil is not stored, a nil receiver becomes an array, and other types ignore the call.
void PlistValue::addObject(PlistValue value) {
  if (value.isNil()) return;
  if (isNil()) v_ = std::make_shared<Array>();
  if (!isArray()) return;
  mutableArray().push_back(std::move(value));
}

size_t PlistValue::count() const {
  if (isArray()) return asArray().size();
  if (isDictionary()) return asDictionary().size();
  return 0;
}

bool PlistValue::operator==(const PlistValue& o) const {
  if (type() != o.type()) return false;
  switch (type()) {
    case Type::Nil: return true;
    case Type::String: return asString() == o.asString();
    case Type::Data: return asData() == o.asData();
    // Copies that still share storage are equal without walking their contents.
    case Type::Array: return &asArray() == &o.asArray() || asArray() == o.asArray();
    case Type::Dictionary: return &asDictionary() == &o.asDictionary() || asDictionary() == o.asDictionary();
  }
  return false;
}

// ---- Reading ----------------------------------------------------------------

namespace {

// Used by both the parser and the writer, so a change here alters what is read bare and what is
// written without quotes.
bool isBareChar(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '.' ||
         c == '/' || c == '$' || c == ':' || c == '-' || c == '+';
}

int hexDigit(unsigned char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Encodes one code point in one to four bytes: U+00E9 gives C3 (0xC0 | 3) and A9 (0x80 | 0x29).
// Callers replace lone surrogates before coming here.
void appendUtf8(std::string& out, uint32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// Text in UTF-16 behind a byte-order mark (either order), as string tables
// often come, becomes UTF-8 in `storage`; unpaired surrogates read as
// U+FFFD. False for an odd number of bytes. Other text is left as it is.
bool decodeUtf16(std::string_view& text, std::string& storage) {
  const bool little = text.substr(0, 2) == "\xFF\xFE", big = text.substr(0, 2) == "\xFE\xFF";
  if (!little && !big) return true;
  if (text.size() % 2) return false;
  storage.clear();
  storage.reserve(text.size());
  auto unit = [&](size_t i) -> uint32_t {
    const auto b0 = static_cast<unsigned char>(text[i]), b1 = static_cast<unsigned char>(text[i + 1]);
    return little ? uint32_t(b1) << 8 | b0 : uint32_t(b0) << 8 | b1;
  };
  for (size_t i = 2; i < text.size(); i += 2) {
    uint32_t u = unit(i);
    // The size test makes sure a whole second unit follows before it is read.
    if (u >= 0xD800 && u <= 0xDBFF && i + 3 < text.size()) {
      const uint32_t low = unit(i + 2);
      if (low >= 0xDC00 && low <= 0xDFFF) {
        // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = U+1F600.
        appendUtf8(storage, 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00));
        i += 2;
        continue;
      }
    }
    appendUtf8(storage, u >= 0xD800 && u <= 0xDFFF ? 0xFFFD : u);
  }
  // From here on the text views the caller's storage, which must outlive any parser made over it.
  text = storage;
  return true;
}

// Reads from a view it does not own. A failed call leaves the position where it stopped, so
// another attempt at the same text needs a new Parser.
class Parser {
 public:
  explicit Parser(std::string_view text) : s_(text) {
    if (s_.substr(0, 3) == "\xEF\xBB\xBF") p_ = 3;  // byte-order mark
  }

  // Skips white space and comments; false on an unterminated comment.
  bool skipSpace() {
    while (p_ < s_.size()) {
      unsigned char c = static_cast<unsigned char>(s_[p_]);
      if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v') {
        ++p_;
      } else if (c == '/' && p_ + 1 < s_.size() && s_[p_ + 1] == '/') {
        // Stops at the line break itself, which the next round skips as white space.
        size_t end = s_.find_first_of("\n\r", p_ + 2);
        p_ = end == std::string_view::npos ? s_.size() : end;
      } else if (c == '/' && p_ + 1 < s_.size() && s_[p_ + 1] == '*') {
        size_t end = s_.find("*/", p_ + 2);
        if (end == std::string_view::npos) return false;
        p_ = end + 2;
      } else {
        break;
      }
    }
    return true;
  }

  bool atEnd() const { return p_ >= s_.size(); }
  // The NUL at the end matches none of the expected characters, which spares callers a bounds
  // check. A NUL within the text looks the same, hence the separate atEnd.
  char peek() const { return p_ < s_.size() ? s_[p_] : '\0'; }

  // The depth is the number of containers around this value. Each container checks it against the
  // limit on entry, which bounds the recursion on deeply nested input.
  std::optional<PlistValue> value(int depth) {
    if (!skipSpace() || atEnd()) return std::nullopt;
    char c = peek();
    if (c == '{') return dictionary(depth + 1);
    if (c == '(') return array(depth + 1);
    if (c == '<') return data();
    if (auto s = string()) return PlistValue(std::move(*s));
    return std::nullopt;
  }

  // A quoted or bare string; nil when neither starts here.
  std::optional<std::string> string() {
    if (!skipSpace() || atEnd()) return std::nullopt;
    if (peek() == '"') return quoted();
    // Comments are recognised only between tokens, so a//b is one bare string.
    size_t start = p_;
    while (p_ < s_.size() && isBareChar(static_cast<unsigned char>(s_[p_]))) ++p_;
    if (p_ == start) return std::nullopt;
    return std::string(s_.substr(start, p_ - start));
  }

  bool expect(char c) {
    if (!skipSpace() || peek() != c) return false;
    ++p_;
    return true;
  }

  // `key = value;` entries to the end of the text, as files without outer
  // braces hold them; in string tables `key;` stands for `key = key;`.
  std::optional<PlistValue::Dictionary> entriesToEnd(bool shorthand) {
    PlistValue::Dictionary d;
    for (;;) {
      if (!skipSpace()) return std::nullopt;
      if (atEnd()) return d;
      auto key = string();
      if (!key || !skipSpace()) return std::nullopt;
      if (shorthand && peek() == ';') {
        ++p_;
        // The text is needed twice, as key and as value, and the value takes over the original.
        std::string k = *key;
        d.insert_or_assign(std::move(k), PlistValue(std::move(*key)));
        continue;
      }
      if (!expect('=')) return std::nullopt;
      // Nesting is counted afresh for each entry. Unlike in braces, the ';' is required here even
      // after the last one.
      auto v = value(0);
      if (!v || !expect(';')) return std::nullopt;
      d.insert_or_assign(std::move(*key), std::move(*v));
    }
  }

 private:
  std::optional<PlistValue> dictionary(int depth) {
    if (depth > PropertyList::kMaxDepth) return std::nullopt;
    ++p_;  // {
    PlistValue::Dictionary d;
    for (;;) {
      if (!skipSpace()) return std::nullopt;
      if (peek() == '}') {
        ++p_;
        return PlistValue(std::move(d));
      }
      auto key = string();
      if (!key || !expect('=')) return std::nullopt;
      auto v = value(depth);
      if (!v) return std::nullopt;
      // A repeated key keeps its last value.
      d.insert_or_assign(std::move(*key), std::move(*v));
      if (!skipSpace()) return std::nullopt;
      if (peek() == ';')
        ++p_;
      else if (peek() != '}')  // the last entry may go without its ';'
        return std::nullopt;
    }
  }

  std::optional<PlistValue> array(int depth) {
    if (depth > PropertyList::kMaxDepth) return std::nullopt;
    ++p_;  // (
    PlistValue::Array a;
    for (;;) {
      if (!skipSpace()) return std::nullopt;
      if (peek() == ')') {
        ++p_;
        return PlistValue(std::move(a));
      }
      auto v = value(depth);
      if (!v) return std::nullopt;
      a.push_back(std::move(*v));
      if (!skipSpace()) return std::nullopt;
      if (peek() == ',')
        ++p_;  // a trailing comma before ')' is fine
      else if (peek() != ')')
        return std::nullopt;
    }
  }

  std::optional<PlistValue> data() {
    ++p_;  // <
    PlistValue::Data bytes;
    // The first digit of a byte waits here, with -1 for none. White space may fall even between
    // the two digits: <0f a 1> gives the bytes 0F and A1.
    int high = -1;
    for (; p_ < s_.size(); ++p_) {
      unsigned char c = static_cast<unsigned char>(s_[p_]);
      if (c == '>') {
        if (high >= 0) return std::nullopt;  // odd number of digits
        ++p_;
        return PlistValue(std::move(bytes));
      }
      if (c == ' ' || c == '\t' || c == '\n' || c == '\r') continue;
      int d = hexDigit(c);
      if (d < 0) return std::nullopt;
      if (high < 0) {
        high = d;
      } else {
        bytes.push_back(static_cast<uint8_t>(high << 4 | d));
        high = -1;
      }
    }
    // The text ended before the closing '>'.
    return std::nullopt;
  }

  std::optional<std::string> quoted() {
    ++p_;  // "
    std::string out;
    uint32_t pendingHigh = 0;  // a high surrogate waiting for its low half
    // Anything but a matching low half ends the wait, and the lone high half then reads as U+FFFD.
    auto flushSurrogate = [&] {
      if (pendingHigh) appendUtf8(out, 0xFFFD);
      pendingHigh = 0;
    };
    while (p_ < s_.size()) {
      char c = s_[p_++];
      if (c == '"') {
        flushSurrogate();
        return out;
      }
      if (c != '\\') {
        flushSurrogate();
        out += c;
        continue;
      }
      if (p_ >= s_.size()) return std::nullopt;
      char e = s_[p_++];
      if (e == 'U') {
        uint32_t cp = 0;
        int n = 0;
        // Takes one to four hex digits, so \U41 before a space is 'A'. Characters beyond U+FFFF
        // come as two escapes: \UD83D\UDE00 joins into U+1F600.
        while (n < 4 && p_ < s_.size() && hexDigit(static_cast<unsigned char>(s_[p_])) >= 0) {
          cp = cp << 4 | static_cast<uint32_t>(hexDigit(static_cast<unsigned char>(s_[p_++])));
          ++n;
        }
        // Without digits the escape stands for the letter itself.
        if (n == 0) {
          flushSurrogate();
          out += 'U';
        } else if (cp >= 0xDC00 && cp <= 0xDFFF && pendingHigh) {
          appendUtf8(out, 0x10000 + ((pendingHigh - 0xD800) << 10) + (cp - 0xDC00));
          pendingHigh = 0;
        } else {
          flushSurrogate();
          if (cp >= 0xD800 && cp <= 0xDBFF)
            pendingHigh = cp;
          else if (cp >= 0xDC00 && cp <= 0xDFFF)
            appendUtf8(out, 0xFFFD);
          else
            appendUtf8(out, cp);
        }
        continue;
      }
      flushSurrogate();
      if (e >= '0' && e <= '7') {
        uint32_t v = static_cast<uint32_t>(e - '0');
        // Takes at most three octal digits: \351 is 3*64 + 5*8 + 1 = 233, or U+00E9, which goes
        // out as two UTF-8 bytes.
        for (int n = 1; n < 3 && p_ < s_.size() && s_[p_] >= '0' && s_[p_] <= '7'; ++n)
          v = v * 8 + static_cast<uint32_t>(s_[p_++] - '0');
        appendUtf8(out, v);  // above 0x7F read as Latin-1
        continue;
      }
      switch (e) {
        case 'a': out += '\a'; break;
        case 'b': out += '\b'; break;
        case 'f': out += '\f'; break;
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 't': out += '\t'; break;
        case 'v': out += '\v'; break;
        default: out += e; break;  // \" \\ \' and any other character stand for themselves
      }
    }
    // The text ended before the closing quote.
    return std::nullopt;
  }

  std::string_view s_;
  size_t p_ = 0;
};

// ---- Writing ----------------------------------------------------------------

bool isSafeBare(const std::string& s) {
  // An empty string needs its quotes, since the parser takes no bare string of zero length.
  if (s.empty()) return false;
  if (s.size() >= 2 && s[0] == '/' && s[1] == '/') return false;  // would read as a comment
  for (unsigned char c : s)
    if (!isBareChar(c)) return false;
  return true;
}

void writeString(std::string& out, const std::string& s) {
  if (isSafeBare(s)) {
    out += s;
    return;
  }
  out += '"';
  for (unsigned char c : s) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\t': out += "\\t"; break;
      case '\r': out += "\\r"; break;
      default:
        if (c < 0x20 || c == 0x7F) {
          // Three digits are written even for small values, so a digit that follows is not
          // absorbed: byte 1 and then '2' become \0012, which reads back as the same two
          // characters.
          out += '\\';
          out += static_cast<char>('0' + (c >> 6));
          out += static_cast<char>('0' + ((c >> 3) & 7));
          out += static_cast<char>('0' + (c & 7));
        } else {
          // Bytes from 0x80 up pass through unchanged, as they do in the parser, so UTF-8 text
          // survives the round trip.
          out += static_cast<char>(c);
        }
    }
  }
  out += '"';
}

void indent(std::string& out, int level) { out.append(static_cast<size_t>(level) * 4, ' '); }

// Appends the value at the current position; the level affects indentation only. Nil items inside
// containers are left out, and a nil value at the top writes nothing, which fromText does not
// accept back.
void write(std::string& out, const PlistValue& v, int level) {
  static const char kHex[] = "0123456789abcdef";
  switch (v.type()) {
    case PlistValue::Type::Nil: break;
    case PlistValue::Type::String: writeString(out, v.asString()); break;
    case PlistValue::Type::Data: {
      out += '<';
      const auto& d = v.asData();
      for (size_t i = 0; i < d.size(); ++i) {
        // A space separates groups of four bytes: five bytes print as <01020304 05>.
        if (i && i % 4 == 0) out += ' ';
        out += kHex[d[i] >> 4];
        out += kHex[d[i] & 15];
      }
      out += '>';
      break;
    }
    case PlistValue::Type::Array: {
      out += '(';
      bool first = true;
      for (const auto& item : v.asArray()) {
        if (item.isNil()) continue;
        // The separator goes before each item but the first one written, so skipped nil items
        // leave no stray comma.
        out += first ? "\n" : ",\n";
        first = false;
        indent(out, level + 1);
        write(out, item, level + 1);
      }
      // A container with nothing written stays on one line, as "()".
      if (!first) {
        out += '\n';
        indent(out, level);
      }
      out += ')';
      break;
    }
    case PlistValue::Type::Dictionary: {
      out += '{';
      bool any = false;
      for (const auto& [key, item] : v.asDictionary()) {
        if (item.isNil()) continue;
        out += '\n';
        any = true;
        indent(out, level + 1);
        writeString(out, key);
        out += " = ";
        write(out, item, level + 1);
        out += ';';
      }
      if (any) {
        out += '\n';
        indent(out, level);
      }
      out += '}';
      break;
    }
  }
}

// Property-list files are small; anything larger is not one of ours.
constexpr qint64 kMaxFileSize = 64 << 20;

}  // namespace

namespace PropertyList {

// Tries the text as one complete value, then as dictionary entries without braces. Running out of
// memory on the input counts as unreadable text.
std::optional<PlistValue> fromText(std::string_view text) {
  try {
    std::string decoded;
    if (!decodeUtf16(text, decoded)) return std::nullopt;
    {
      Parser p(text);
      auto v = p.value(0);
      // Nothing but white space and comments may follow the value. For "a = 1;" the first attempt
      // reads the bare string "a", finds more text, and leaves it to the second.
      if (v && p.skipSpace() && p.atEnd()) return v;
    }
    // Without outer braces: the entries of a dictionary, to the end.
    Parser p(text);
    auto entries = p.entriesToEnd(false);
    // Text without entries is refused here, whereas stringsFromText answers an empty table for it.
    if (!entries || entries->empty()) return std::nullopt;
    return PlistValue(std::move(*entries));
  } catch (const std::bad_alloc&) {
    return std::nullopt;
  }
}

std::string toText(const PlistValue& value) {
  std::string out;
  write(out, value, 0);
  return out;
}

std::optional<std::map<std::string, std::string>> stringsFromText(std::string_view text) {
  try {
    std::string decoded;
    if (!decodeUtf16(text, decoded)) return std::nullopt;
    Parser p(text);
    // Allows the short form, where a key alone stands for itself.
    auto entries = p.entriesToEnd(true);
    if (!entries) return std::nullopt;
    std::map<std::string, std::string> table;
    for (auto& [key, value] : *entries) {
      // A single value that is not a string rejects the whole table.
      if (!value.isString()) return std::nullopt;
      // The end position is just a hint that saves searching when keys arrive in order; the result
      // does not depend on it.
      table.emplace_hint(table.end(), key, value.asString());
    }
    return table;
  } catch (const std::bad_alloc&) {
    return std::nullopt;
  }
}

namespace {
// Regular files only: a pipe or a device could block or never end.
std::optional<QByteArray> readSmallFile(const std::string& path) {
  std::error_code ec;
  // With an error code, a missing or inaccessible path gives false instead of an exception.
  if (!std::filesystem::is_regular_file(path, ec)) return std::nullopt;
  QFile f(QString::fromStdString(path));
  if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
  // Read what the file holds, not the cap: a read of the cap allocates it.
  if (f.size() > kMaxFileSize) return std::nullopt;
  // The extra byte reveals a file of exactly the cap that grew after its size was taken; the next
  // check then refuses it.
  QByteArray bytes = f.read(f.size() + 1);
  if (bytes.size() > kMaxFileSize) return std::nullopt;
  return bytes;
}
// Valid only while the byte array lives and stays unchanged.
std::string_view view(const QByteArray& b) { return std::string_view(b.constData(), static_cast<size_t>(b.size())); }
}  // namespace

std::optional<PlistValue> readFile(const std::string& path) {
  auto bytes = readSmallFile(path);
  if (!bytes) return std::nullopt;
  // The parsed value owns its strings, so it may outlive the bytes.
  return fromText(view(*bytes));
}

std::optional<std::map<std::string, std::string>> readStringsFile(const std::string& path) {
  auto bytes = readSmallFile(path);
  if (!bytes) return std::nullopt;
  return stringsFromText(view(*bytes));
}

bool writeFile(const PlistValue& value, const std::string& path) {
  std::string text = toText(value);
  text += '\n';
  // QSaveFile writes to a temporary file and puts it in place on commit, so a failure before that
  // leaves an existing file as it was.
  QSaveFile f(QString::fromStdString(path));
  if (!f.open(QIODevice::WriteOnly)) return false;
  if (f.write(text.data(), static_cast<qint64>(text.size())) != static_cast<qint64>(text.size())) {
    // After a short write the temporary file is discarded.
    f.cancelWriting();
    return false;
  }
  // Flushing or replacing the file can still fail, so success is known only here.
  return f.commit();
}

}  // namespace PropertyList
