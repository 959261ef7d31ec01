#pragma once
// The byte layout shared by Archiver and Unarchiver (not for other users).
//
//   magic "OVARCHIV", format version (uint32 LE)
//   class count (varint), then per class: name length (varint), name, version (int32 LE)
//   values: a tag byte, then the payload
// Fixed-width numbers are little-endian; lengths, counts, class indexes and
// object ids are LEB128 varints.
#include <cstdint>

namespace archiveformat {

inline constexpr char kMagic[8] = {'O', 'V', 'A', 'R', 'C', 'H', 'I', 'V'};
inline constexpr uint32_t kFormatVersion = 1;
// Deeper nesting is refused on both sides, so reading a hostile stream
// cannot exhaust the stack.
inline constexpr int kMaxDepth = 512;
inline constexpr uint64_t kMaxClassNameLength = 255;

enum Tag : uint8_t {
  kInt32 = 'i',
  kInt64 = 'q',
  kBool = 'b',
  kFloat = 'f',
  kDouble = 'd',
  kString = 's',
  kData = 'D',
  kCount = '#',
  kNil = '0',
  kNewObject = '@',  // class index, the object's values, kEndObject
  kReference = 'r',  // id of an object earlier in the stream (ids count from 0 in order of appearance)
  kEndObject = '.',
};

}  // namespace archiveformat
