/*
 * Collects hexadecimal digits in a line buffer that is passed on when full or at the end of the
 * stream.
 */
#include "app/io/HVASCIIHexEncodeFilter.h"

namespace {
constexpr char kDigits[] = "0123456789ABCDEF";
}

void HVASCIIHexEncodeFilter::processBytes(const uint8_t* bytes, int count) {
  for (int i = 0; i < count; ++i) {
    outbuffer_[count_++] = uint8_t(kDigits[bytes[i] >> 4]);
    outbuffer_[count_++] = uint8_t(kDigits[bytes[i] & 15]);
    // Reached exactly, since digits come in pairs: 36 bytes fill a line.
    if (count_ == 72) {
      outbuffer_[count_++] = '\n';
      pass(outbuffer_, count_);
      count_ = 0;
    }
  }
}

void HVASCIIHexEncodeFilter::endOfStream() {
  if (trailer_) outbuffer_[count_++] = '>';
  pass(outbuffer_, count_);
  count_ = 0;
  endSuccessor();
}
