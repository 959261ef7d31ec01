#pragma once
// ASCII85: four bytes big-endian become five base-85 digits plus 33, or
// "z" for a zero word; lines of 72 to 76 characters; a last partial group
// of n bytes gives n + 1 characters, then "~>" when the trailer is on.
#include "app/io/HVNullEncodeFilter.h"

class HVASCII85EncodeFilter : public HVNullEncodeFilter {
 public:
  void processBytes(const uint8_t* bytes, int count) override;
  void endOfStream() override;

 private:
  void putWord(bool partial, int keep);

  uint32_t word_ = 0;
  int wcnt_ = 0;
  uint8_t outbuffer_[100];
  int count_ = 0;
};
