#include "app/io/HVASCII85EncodeFilter.h"

// The word's five digits, of which the first `keep` are written; a full zero
// word is "z".
void HVASCII85EncodeFilter::putWord(bool partial, int keep) {
  if (!partial && word_ == 0) {
    outbuffer_[count_++] = 'z';
  } else {
    uint8_t digits[5];
    uint32_t w = word_;
    for (int i = 4; i >= 0; --i) {
      digits[i] = uint8_t(w % 85 + 33);
      w /= 85;
    }
    for (int i = 0; i < keep; ++i) outbuffer_[count_++] = digits[i];
  }
  if (!partial && count_ > 71) {  // the end marker follows the last group on its line
    outbuffer_[count_++] = '\n';
    pass(outbuffer_, count_);
    count_ = 0;
  }
}

void HVASCII85EncodeFilter::processBytes(const uint8_t* bytes, int count) {
  for (int i = 0; i < count; ++i) {
    word_ = word_ << 8 | bytes[i];
    if (++wcnt_ == 4) {
      putWord(false, 5);
      word_ = 0;
      wcnt_ = 0;
    }
  }
}

void HVASCII85EncodeFilter::endOfStream() {
  if (wcnt_ > 0) {
    const int n = wcnt_;
    word_ <<= 8 * (4 - n);
    putWord(true, n + 1);
    word_ = 0;
    wcnt_ = 0;
  }
  if (trailer_) {
    outbuffer_[count_++] = '~';
    outbuffer_[count_++] = '>';
  }
  pass(outbuffer_, count_);
  count_ = 0;
  endSuccessor();
}
