#pragma once
// Cutting a range out of a byte buffer.
#include <cstddef>
#include <cstring>
#include <stdexcept>
#include <vector>

// Moves the bytes after the range down to its location and shortens the
// buffer by its length. A range reaching beyond the end throws
// std::out_of_range and leaves the buffer alone.
template <class Byte, class Alloc>
  requires(sizeof(Byte) == 1)
void removeBytesInRange(std::vector<Byte, Alloc>& data, size_t location, size_t length) {
  if (location > data.size() || length > data.size() - location)
    throw std::out_of_range("removeBytesInRange: range beyond the end of the data");
  if (length == 0) return;
  std::memmove(data.data() + location, data.data() + location + length, data.size() - location - length);
  data.resize(data.size() - length);
}
