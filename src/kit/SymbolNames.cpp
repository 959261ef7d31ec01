/*
 * Reads a mangled C++ name (the Itanium scheme, "_Z...") into a qualifier, a name and the kinds of
 * the parameters. HVDescribeSymbol puts a Reader behind the prefix, and the Reader moves one
 * cursor through the text, first over the name, then over one type after another. Both parts add
 * to one list of candidates that later substitutions index, so the text must be read strictly in
 * order. An unreadable name fails the whole description, while an unreadable parameter merely ends
 * the list.
 */
#include "kit/SymbolNames.h"

namespace {

using Kind = SymbolDescription::Kind;

// What a substitution (S_, S0_, ...) can stand for: a prefix of a qualified
// name, with its text, or a type, with its kind.
struct Candidate {
  Kind kind;
  char text[128];
};

// One Reader serves one symbol: candidates are numbered from the symbol's start, and one too many
// or too few would shift the meaning of later substitutions.
struct Reader {
  const char* p = nullptr;
  Candidate candidates[24];
  int candidateCount = 0;

  bool at(char c) const { return *p == c; }
  bool take(char c) {
    if (*p != c) return false;
    ++p;
    return true;
  }
  bool atEnd() const { return *p == '\0' || *p == '.'; }  // ".cold", ".isra.0" clones

  void record(Kind kind, const char* text) {
    // A full list drops the candidate. Earlier numbers stay right, and a substitution that points
    // at a dropped one gets nullptr.
    if (candidateCount == static_cast<int>(sizeof candidates / sizeof candidates[0])) return;
    Candidate& c = candidates[candidateCount++];
    c.kind = kind;
    copy(c.text, sizeof c.text, text);
  }

  static void copy(char* out, size_t capacity, const char* text) {
    size_t n = 0;
    for (; text[n] && n + 1 < capacity; ++n) out[n] = text[n];
    out[n] = '\0';
  }
  // Takes a length because an identifier inside the mangled text has no terminator of its own.
  // What exceeds the capacity is cut off.
  static void append(char* out, size_t capacity, const char* text, size_t length) {
    size_t n = 0;
    while (out[n]) ++n;
    for (size_t i = 0; i < length && n + 1 < capacity; ++i) out[n++] = text[i];
    out[n] = '\0';
  }

  // <digits><identifier>: the identifier's start and length.
  bool sourceName(const char*& start, size_t& length) {
    if (*p < '0' || *p > '9') return false;
    size_t n = 0;
    while (*p >= '0' && *p <= '9') {
      n = n * 10 + static_cast<size_t>(*p++ - '0');
      // Keeps n from overflowing on a long run of digits.
      if (n > 4096) return false;
    }
    // The identifier must end before the terminator; otherwise p would move beyond the text.
    for (size_t i = 0; i < n; ++i)
      if (p[i] == '\0') return false;
    start = p;
    length = n;
    p += n;
    return true;
  }

  // S_ is the first candidate, S0_ the second, S1_ the third (base 36).
  const Candidate* substitution() {
    // The caller has already taken the S. For "SA_" n becomes 10 and the index 11, the twelfth
    // candidate.
    size_t index = 0;
    if (!take('_')) {
      size_t n = 0;
      for (;; ++p) {
        if (*p >= '0' && *p <= '9') n = n * 36 + static_cast<size_t>(*p - '0');
        else if (*p >= 'A' && *p <= 'Z') n = n * 36 + static_cast<size_t>(*p - 'A' + 10);
        else break;
        if (n > 1000) return nullptr;
      }
      if (!take('_')) return nullptr;
      index = n + 1;
    }
    return index < static_cast<size_t>(candidateCount) ? &candidates[index] : nullptr;
  }

  // A qualified name's components; each prefix but the whole becomes a
  // candidate (the whole too when it names a type). `last` gets the final
  // component, `qualifier` the ones before it.
  bool nested(char* qualifier, size_t qCapacity, char* last, size_t lCapacity, bool wholeIsType) {
    // A component waits in last until the next one shows that it was a prefix. In "3Foo3BarE" Foo
    // is held, then moved to path and recorded when Bar arrives; at E the qualifier is Foo and the
    // last component Bar.
    char path[256] = "";
    qualifier[0] = '\0';
    last[0] = '\0';
    bool first = true;
    bool recordPrefix = true;  // a substituted or std:: start is no new candidate
    while (!take('E')) {
      if (*p == '\0') return false;
      char component[128] = "";
      if (first && take('S')) {
        recordPrefix = false;
        if (take('t')) {
          copy(component, sizeof component, "std");
        } else {
          const Candidate* c = substitution();
          if (!c) return false;
          copy(component, sizeof component, c->text);
        }
      } else if (at('C') || at('D')) {
        // Constructor or destructor: named after the class.
        const bool destructor = *p == 'D';
        ++p;
        if (*p < '0' || *p > '5') return false;
        ++p;
        // last still holds the class here, since it is replaced only at the end of the round:
        // "3FooD1" gives "~Foo".
        const char* name = last;
        if (destructor) copy(component, sizeof component, "~");
        append(component, sizeof component, name, 127);
      } else {
        const char* start;
        size_t length;
        if (!sourceName(start, length)) return false;  // templates, operators, tags
        append(component, sizeof component, start, length);
      }
      if (!first) {
        // The previous component joins the path and becomes a candidate.
        if (path[0]) append(path, sizeof path, "::", 2);
        append(path, sizeof path, last, 127);
        if (recordPrefix) record(SymbolDescription::Structure, path);
        recordPrefix = true;
      }
      copy(last, lCapacity, component);
      first = false;
    }
    // An E right at the start names nothing.
    if (first) return false;
    copy(qualifier, qCapacity, path);
    if (wholeIsType) {
      char whole[256];
      copy(whole, sizeof whole, path);
      if (whole[0]) append(whole, sizeof whole, "::", 2);
      append(whole, sizeof whole, last, 127);
      // Recorded after its prefixes, as the numbering demands: the type "N1A1BE" adds A first,
      // then A::B.
      record(SymbolDescription::Structure, whole);
    }
    return true;
  }

  // A pointer to a pointer is a plain Pointer, because CString and Object arise only from a direct
  // pointee.
  static Kind pointerTo(Kind pointee) {
    if (pointee == SymbolDescription::Char) return SymbolDescription::CString;
    if (pointee == SymbolDescription::Structure) return SymbolDescription::Object;
    return SymbolDescription::Pointer;
  }

  // Reads one type and moves p behind it. After false the reading must stop: kind may be unset,
  // and p may stand past the terminator, which the switch consumes like any other character. The
  // depth bounds the recursion on long chains of pointers and qualifiers.
  bool type(Kind& kind, int depth = 0) {
    if (depth > 16) return false;
    // Built-in types record no candidate, because the scheme never abbreviates them by number.
    switch (*p++) {
      case 'v': kind = SymbolDescription::Void; return true;
      case 'c': case 'a': kind = SymbolDescription::Char; return true;
      case 'h': kind = SymbolDescription::UnsignedChar; return true;
      case 's': kind = SymbolDescription::Short; return true;
      case 't': kind = SymbolDescription::UnsignedShort; return true;
      case 'i': kind = SymbolDescription::Int; return true;
      case 'j': kind = SymbolDescription::Unsigned; return true;
      case 'l': case 'x': kind = SymbolDescription::Long; return true;
      case 'm': case 'y': kind = SymbolDescription::UnsignedLong; return true;
      case 'f': kind = SymbolDescription::Float; return true;
      case 'd': kind = SymbolDescription::Double; return true;
      case 'b': case 'w': case 'e': case 'g': case 'n': case 'o': case 'z':
        kind = SymbolDescription::Unlisted;
        return true;
      case 'K': case 'V': case 'r': {
        if (!type(kind, depth + 1)) return false;
        // The qualified type is a candidate besides the plain one. Its text stays empty, since
        // text is used only for prefixes of names.
        record(kind, "");
        return true;
      }
      case 'P': case 'R': case 'O': {
        const bool pointer = p[-1] == 'P';
        Kind pointee;
        if (!type(pointee, depth + 1)) return false;
        // A reference to a char is a Pointer and not a CString, as it refers to a single
        // character.
        kind = pointer ? pointerTo(pointee)
                       : (pointee == SymbolDescription::Structure ? SymbolDescription::Object : SymbolDescription::Pointer);
        // The inner type is recorded first. "PKc" adds the const char as S_ and the pointer as
        // S0_, so a following "S0_" is again a CString.
        record(kind, "");
        return true;
      }
      case 'D':
        if (take('n')) {
          kind = SymbolDescription::Unlisted;
          return true;
        }
        return false;
      case 'S': {
        if (take('t')) {
          const char* start;
          size_t length;
          if (!sourceName(start, length)) return false;
          kind = SymbolDescription::Structure;
          record(kind, "");
          return true;
        }
        // The scheme's fixed abbreviations for standard library names; they take no number, so
        // nothing is recorded.
        if (*p == 'a' || *p == 'b' || *p == 's' || *p == 'i' || *p == 'o' || *p == 'd') {
          ++p;
          kind = SymbolDescription::Structure;
          return true;
        }
        const Candidate* c = substitution();
        if (!c) return false;
        kind = c->kind;
        return !at('I');  // a template of a substitution is not read here
      }
      case 'N': {
        char qualifier[256], last[128];
        // The texts are discarded; the call is made to move p and to record the candidates.
        if (!nested(qualifier, sizeof qualifier, last, sizeof last, true)) return false;
        kind = SymbolDescription::Structure;
        return true;
      }
      default:
        if (p[-1] >= '0' && p[-1] <= '9') {
          // Steps back so that sourceName sees the first digit of the length again.
          --p;
          const char* start;
          size_t length;
          if (!sourceName(start, length) || at('I')) return false;
          kind = SymbolDescription::Structure;
          char text[128] = "";
          append(text, sizeof text, start, length);
          record(kind, text);
          return true;
        }
        return false;  // functions, arrays, members, templates
    }
  }
};

}  // namespace

// After false, out may hold part of a name, because nested writes straight into it.
bool HVDescribeSymbol(const char* mangled, SymbolDescription& out) {
  out = SymbolDescription{};
  if (!mangled || mangled[0] != '_' || mangled[1] != 'Z') return false;
  Reader r;
  r.p = mangled + 2;
  // These qualifiers belong to the member function itself, stand before the first component and
  // are no candidates.
  if (r.take('N')) {
    while (r.at('K') || r.at('V') || r.at('r')) ++r.p;  // a const member and the like
    if (r.at('R') || r.at('O')) ++r.p;
    if (!r.nested(out.qualifier, sizeof out.qualifier, out.name, sizeof out.name, false)) return false;
  } else {
    if (r.take('S')) {
      if (!r.take('t')) return false;
      Reader::copy(out.qualifier, sizeof out.qualifier, "std");
    }
    const char* start;
    size_t length;
    if (!r.sourceName(start, length)) return false;
    Reader::append(out.name, sizeof out.name, start, length);
  }
  if (r.at('I')) return false;  // templates are not read here
  // The parameters; a lone void means none.
  if (r.atEnd()) return true;  // no signature (a variable): nothing known of the parameters
  if (r.at('v') && (r.p[1] == '\0' || r.p[1] == '.')) {
    out.parametersKnown = true;
    return true;
  }
  while (!r.atEnd()) {
    Kind kind;
    // The name is good even if a parameter is not, so this is still a success. The kinds read so
    // far remain, and parametersKnown is not set, which tells a partial list from a full one.
    if (!r.type(kind) || out.parameterCount == SymbolDescription::maxParameters) return true;
    out.parameters[out.parameterCount++] = kind;
  }
  out.parametersKnown = true;
  return true;
}

const char* HVArgumentTypeName(SymbolDescription::Kind kind) {
  // The argument-type table of backtraces.
  static const char* const kNames[] = {nullptr, "id",     "char",          "unsigned char", "short", "unsigned short",
                                       "int",   "unsigned", "long",        "unsigned long", "float", "double",
                                       "void",  "ptr",    "char *",        "struct"};
  // The kind is the index, so the table must keep the order of the enum. Position 0 and kinds
  // beyond the table give nullptr.
  return kind < sizeof kNames / sizeof kNames[0] ? kNames[kind] : nullptr;
}
