// Property-list text and string tables from outside: parse, and whatever
// parses must write back to text that parses to the same value.
#include "platform/PropertyList.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);

  if (auto value = PropertyList::fromText(text)) {
    std::string written = PropertyList::toText(*value);
    auto back = PropertyList::fromText(written);
    if (!back || *back != *value) abort();
    if (PropertyList::toText(*back) != written) abort();
  }

  if (auto table = PropertyList::stringsFromText(text)) {
    std::string written;
    for (const auto& [key, value] : *table)
      written += PropertyList::toText(PlistValue(key)) + " = " + PropertyList::toText(PlistValue(value)) + ";\n";
    auto back = PropertyList::stringsFromText(written);
    if (!back || *back != *table) abort();
  }
  return 0;
}
