#pragma once
// Reads a C++ symbol name as the linker keeps it (the Itanium mangling) into
// what a backtrace line shows: the class a member belongs to, the member's
// name and the kinds of its parameters. Allocates nothing and calls nothing,
// so a signal handler may use it.
#include <cstddef>

struct SymbolDescription {
  // The kinds a parameter can have, named in a backtrace as the argument-type
  // table says; Unlisted kinds print nothing.
  enum Kind : unsigned char {
    Unlisted, Object, Char, UnsignedChar, Short, UnsignedShort, Int, Unsigned, Long, UnsignedLong,
    Float, Double, Void, Pointer, CString, Structure
  };
  static constexpr int maxParameters = 32;

  char qualifier[256] = "";  // "Document" or "ns::Outer"; empty for a plain function
  char name[128] = "";       // the member's or function's own name
  Kind parameters[maxParameters] = {};
  int parameterCount = 0;
  bool parametersKnown = false;  // false where the mangling uses what is not read here
};

// False when `mangled` is no C++ function name that is read here (a C name,
// a template, an operator); then nothing is known of it.
bool HVDescribeSymbol(const char* mangled, SymbolDescription& out);

// The name the argument-type table prints for a kind; nullptr for Unlisted.
const char* HVArgumentTypeName(SymbolDescription::Kind kind);
